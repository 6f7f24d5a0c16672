#include "score/CLyricArray.h"

#include <new>

#include "items/CLyricLine.h"

void CLyricArray::ReadData(CFile& file)
{
    CItemArray::ReadData(file);
    ReconstructElements();
}

CScoreItem* CLyricArray::ConstructElement(void* record)
{
    return new (record) CLyricLine;
}

std::unique_ptr<CStdArray> CLyricArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CLyricArray);
}

void CLyricArray::ResolveFonts(CFontArray* table)
{
    ForEachResolveFonts(table);
}
