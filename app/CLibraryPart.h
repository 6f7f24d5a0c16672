#pragma once
// A library as a part of the shell: the kind's one global object, made at start-up after the MIDI side (which is
// when its default file is read) and taken down at exit; File > Load Library hands it the files of its magic.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CLibrary.h"
#include "app/CShellPart.h"

class CLibraryPart : public CShellPart {
public:
    using Maker = std::function<std::unique_ptr<CLibrary>()>;
    CLibraryPart(LibraryKind kind, const char* name, Maker make);

    const char* GetName() const override { return m_name; }
    // Makes the library, installs it as the kind's global and reads its default file.
    BOOL Create(CFrameWnd* mainFrame) override;
    void Destroy() override;
    std::string GetLibraryMagic() const override;
    // Loads the file into the library; only a file that loaded becomes the kind's file record.
    BOOL LoadLibraryFile(const char* path) override;
    // File > Edit Library > the kind's item runs its dialog, once the kind has one.
    BOOL OnCommand(UINT id) override;
    int IsCommandChecked(UINT id) const override;

    // The names (without ".lib") of the kind's files in the Libraries folders, the user's first, each folder in
    // name order. A file's kind is its magic, whatever its name; a shipped file hidden by a user's file of the same
    // name is left out, as that name reads the user's file.
    static std::vector<std::string> FindLibraryNames(LibraryKind kind);

protected:
    // The kind's dialog ended with OK.
    virtual void OnLibraryEdited() {}

private:
    // The kind's Edit Library command; 0 for none.
    UINT EditCommand() const;

    LibraryKind m_kind;
    const char* m_name;
    Maker m_make;
    std::unique_ptr<CLibrary> m_library;
};
