#pragma once
// The framework's root class with run-time class information: a class that declares itself dynamic can be
// asked what it is (IsKindOf), and one that declares itself creatable can be made from its class record
// (views and panes are created that way by templates and splitters).

#include "platform/core/WinTypes.h"

class CObject;
class CArchive;

// A place in one of the framework's lists (documents of a template, views of a document); null ends the walk.
struct PositionTag;
using POSITION = PositionTag*;

// What the framework knows of a class: its name, size, base and, for creatable classes, a factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    // A new object of the class, or null when the class is not creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    virtual void Serialize(CArchive& ar);

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

// In a class body (leaves the access at public).
#define DECLARE_DYNAMIC(name)                                                                                          \
public:                                                                                                                \
    static const CRuntimeClass class##name;                                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name)                                                                                        \
    DECLARE_DYNAMIC(name)                                                                                              \
    static CObject* CreateObject();

// In one source file.
#define IMPLEMENT_DYNAMIC(name, base)                                                                                  \
    const CRuntimeClass name::class##name = { #name, static_cast<int>(sizeof(name)), RUNTIME_CLASS(base), nullptr };   \
    const CRuntimeClass* name::GetRuntimeClass() const                                                                 \
    {                                                                                                                  \
        return RUNTIME_CLASS(name);                                                                                    \
    }

#define IMPLEMENT_DYNCREATE(name, base)                                                                                \
    CObject* name::CreateObject()                                                                                      \
    {                                                                                                                  \
        return new name;                                                                                               \
    }                                                                                                                  \
    const CRuntimeClass name::class##name = { #name, static_cast<int>(sizeof(name)), RUNTIME_CLASS(base),              \
                                              &name::CreateObject };                                                   \
    const CRuntimeClass* name::GetRuntimeClass() const                                                                 \
    {                                                                                                                  \
        return RUNTIME_CLASS(name);                                                                                    \
    }
