/*
 * Reads the records through the base class, then has them rebuilt in place as CPageText objects by
 * placement new.
 */
#include "score/CPageTextArray.h"

#include <new>

#include "items/CPageText.h"

void CPageTextArray::ReadData(CFile& file)
{
    CItemArray::ReadData(file);
    ReconstructElements();
}

CScoreItem* CPageTextArray::ConstructElement(void* record)
{
    return new (record) CPageText;
}

std::unique_ptr<CStdArray> CPageTextArray::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CPageTextArray);
}
