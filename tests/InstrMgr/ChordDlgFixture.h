#pragma once
// The Chord Library dialog's fixture: a scripted user answers its turns; the libraries' folders are a scratch user
// folder and the shipped one, the chord library an empty one of the test's, and message boxes and beeps recorded.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CChordDlg.h"
#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CLibrary.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Menu.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "tests/support/MessageLog.h"

namespace chorddlgtest {

// One turn of the scripted user in the dialog.
using Turn = std::function<void(const DialogTurn&, CChordDlg&)>;

// The title of the shipped chord library.
inline constexpr const char* kShippedName = "Chord Library (Times 14pt)";

// The shipped libraries' folder of the source tree, found from the test program's folder upwards.
inline std::filesystem::path ShippedFolder()
{
    for (std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe").parent_path();
         dir != dir.parent_path(); dir = dir.parent_path())
        if (std::filesystem::is_directory(dir / "resources" / "libraries"))
            return dir / "resources" / "libraries";
    return {};
}

class ChordDlgTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CChordDlg::RegisterTemplate());
        m_dir = std::filesystem::temp_directory_path() / ("brevano-chorddlg-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "user");
        SetLibraryFolders((m_dir / "user").string(), ShippedFolder().string());
        GetPreferences().SetDefaults();
        GetPreferences().SetAutoSaveLibraries(false);
        GetLibraryRecord(LibraryKind::kChord) = CFileRecord {};
        CChordDlg::GetRemembered() = CChordDlg::Remembered {};
        m_library = std::make_unique<CChordLib>();
        SetLibrary(LibraryKind::kChord, m_library.get());
        SetMessageBoxResponder(RecordMessages(m_messages));
        SetMessageBeepRecorder([this](UINT type) { m_beeps.push_back(type); });
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetPopupMenuResponder({});
        SetFontDialogResponder({});
        SetMessageBoxResponder({});
        SetMessageBeepRecorder({});
        ScriptedInput().Clear();
        SetLibrary(LibraryKind::kChord, nullptr);
        m_library.reset();
        GetLibraryRecord(LibraryKind::kChord) = CFileRecord {};
        CChordDlg::GetRemembered() = CChordDlg::Remembered {};
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        std::filesystem::remove_all(m_dir);
        AppTest::TearDown();
    }

    void LoadShipped()
    {
        ASSERT_TRUE(m_library->Open(GetLibraryRecord(LibraryKind::kChord), kShippedName));
        m_library->SetModified(false);
    }

    // Runs the dialog; each step answers one turn (the input it queues runs before the next turn), and the turn
    // after the last presses `end`.
    BOOL Run(std::vector<Turn> steps, int end = IDOK)
    {
        SetDialogResponder([steps, end](const DialogTurn& t) {
            auto& dlg = *static_cast<CChordDlg*>(t.dialog);
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t, dlg);
            else
                PressDialogButton(t.hwnd, end);
        });
        return m_library->Edit();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<CChordLib> m_library;
    std::vector<std::string> m_messages;
    std::vector<UINT> m_beeps;
};

} // namespace chorddlgtest
