#pragma once
// Name lists whose names are made from the numbers. The store creates one of each kind; they are never cloned,
// never based on another list and take no names.

#include "InstrMgr/CNameList.h"

class CGeneratedNameList : public CNameList {
public:
    explicit CGeneratedNameList(const std::string& name) { SetListName(name); }

    CNameList* Clone(const std::string&) const override { return nullptr; }
    BOOL IsGenerated() const override { return TRUE; }
    BOOL HasName(int) const override { return FALSE; }
    BOOL IsEmpty() const override { return FALSE; }
    BOOL UsesPitchNames() const override { return FALSE; }
    int GetSize() const override { return 128; }
    void SetName(int, const std::string&) override {}
    void RemoveAll() override {}
};

// "0..127": each number names itself.
class CNumericNames0to127 : public CGeneratedNameList {
public:
    CNumericNames0to127() : CGeneratedNameList("0..127") {}
    BOOL FindName(const std::string& text, int* n) const override;
    std::string GetName(int n) const override;
};

// "1..128": numbers named one above themselves, as players count programs.
class CNumericNames1to128 : public CGeneratedNameList {
public:
    CNumericNames1to128() : CGeneratedNameList("1..128") {}
    BOOL FindName(const std::string& text, int* n) const override;
    std::string GetName(int n) const override;
};

// "0..16383": each parameter number names itself.
class CNumericNames0to16383 : public CGeneratedNameList {
public:
    CNumericNames0to16383() : CGeneratedNameList("0..16383") {}
    int GetSize() const override { return 16384; }
    BOOL FindName(const std::string& text, int* n) const override;
    std::string GetName(int n) const override;
};

// "Diatonic": keys named by pitch with octave; the name manager makes those names, so the list's own are empty.
class CDiatonicNoteNames : public CGeneratedNameList {
public:
    CDiatonicNoteNames() : CGeneratedNameList("Diatonic") {}
    BOOL UsesPitchNames() const override { return TRUE; }
    std::string GetName(int) const override { return {}; }
};
