#pragma once
// Name lists of the instrument definitions: what an instrument calls its patches, notes, controllers, RPNs and
// NRPNs. CNameList is the base every kind shares; CRealNameList holds names read from a file or typed by the user.
// The generated lists, whose names are made from the numbers, are in CGeneratedNameList.h.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

// A name as lists and instruments keep it: surrounding white space removed, and the characters the file syntax
// cannot carry replaced ('=' by '-', ';' by ',', '"' by an apostrophe).
std::string CleanDefinitionName(const std::string& name);
// The text without the white space around it.
std::string TrimDefinitionText(const std::string& text);

class CNameList {
public:
    CNameList() = default;
    // A list going away leaves no reference behind: instruments drop it, the store's arrays forget it and lists
    // based on it lose that link.
    virtual ~CNameList();
    CNameList(const CNameList&) = delete;
    CNameList& operator=(const CNameList&) = delete;

    // A new list with this one's size, base and names under another name; null for a generated list.
    virtual CNameList* Clone(const std::string& name) const = 0;
    virtual BOOL IsGenerated() const = 0;
    virtual BOOL HasName(int n) const = 0;
    virtual BOOL IsEmpty() const = 0;
    // TRUE when the names are pitch names with octave, which the name manager makes.
    virtual BOOL UsesPitchNames() const = 0;
    // How many numbers the list covers, from 0.
    virtual int GetSize() const = 0;
    // Stores, replaces or (empty text) removes the name of n.
    virtual void SetName(int n, const std::string& text) = 0;
    // The number whose name equals text, compared without regard to case.
    virtual BOOL FindName(const std::string& text, int* n) const;
    // Walks the explicit names: *pos -1 starts; FALSE past the end or for another negative position.
    virtual BOOL GetNextName(int* pos, int* n, std::string* text) const;
    virtual void RemoveAll() = 0;
    // The list's own name for n, empty when it has none.
    virtual std::string GetName(int n) const = 0;

    const std::string& GetListName() const { return m_name; }
    void SetListName(const std::string& name) { m_name = CleanDefinitionName(name); }
    CNameList* GetBasedOn() const { return m_basedOn; }
    // Stores no link to the list itself or to a generated list.
    void SetBasedOn(CNameList* list);
    // The display name of n: its own name, else the first name along the based-on chain (8 lists at most, this one
    // counted), else n in decimal; "---" for -1.
    std::string GetNameOrNumber(int n) const;

private:
    std::string m_name;
    CNameList* m_basedOn { nullptr };
};

class CRealNameList : public CNameList {
public:
    CRealNameList(const std::string& name, int size);

    CNameList* Clone(const std::string& name) const override;
    BOOL IsGenerated() const override { return FALSE; }
    BOOL HasName(int n) const override;
    BOOL IsEmpty() const override { return m_names.empty() ? TRUE : FALSE; }
    BOOL UsesPitchNames() const override { return FALSE; }
    int GetSize() const override { return m_size; }
    // Names are kept as given, not trimmed or cleaned.
    void SetName(int n, const std::string& text) override;
    BOOL FindName(const std::string& text, int* n) const override;
    BOOL GetNextName(int* pos, int* n, std::string* text) const override;
    void RemoveAll() override { m_names.clear(); }
    std::string GetName(int n) const override;

private:
    // Sorted by number; a vector so that walking by position stays cheap for the 16384-entry kinds.
    std::vector<std::pair<int, std::string>> m_names;
    int m_size;
};
