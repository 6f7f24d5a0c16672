// The words typed into the Lyrics window and not applied belong to the editor's document: its save, its close and
// another score coming forward store them.
#include "document/CScoreWindowDoc.h"
#include "tests/edit/LyricWindowFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Words typed into the window and not applied belong to the score: the saved file holds them, closing asks to save
// them, and another score coming forward leaves them stored; a score going away is let go of without a store.
TEST_F(LyricWindow, TheTypedLineIsTheScoresBeforeASaveACloseOrAnotherScore)
{
    const auto stored = [](CVesDoc& doc) {
        CLyricLine* line = doc.GetScore()->GetLyricLine(0);
        // The stored text is padded with nulls.
        return line != nullptr ? std::string(std::string(reinterpret_cast<const char*>(line->GetText()),
                                                         static_cast<size_t>(line->GetTextLength()))
                                                 .c_str())
                               : std::string("(no line)");
    };
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lyric-window-" + std::to_string(::getpid()) + ".brv");
    ASSERT_TRUE(m_doc->OnSaveDocument(path.c_str()));
    ASSERT_FALSE(m_doc->IsModified());

    // Saved: the file read back holds the typed words.
    m_wnd.GetTextField()->SetText("one two");
    ASSERT_TRUE(m_doc->OnSaveDocument(path.c_str()));
    std::ifstream file(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::filesystem::remove(path);
    CScoreWindowDoc reopened;
    fixture::ReadFromBytes(reopened, bytes);
    EXPECT_EQ(stored(reopened), "one two");
    EXPECT_FALSE(m_doc->IsModified());

    // A line loaded from a score and left untouched is saved as the score holds it (here with widths the field
    // would not give its words), and the score is not marked modified.
    {
        CScoreWindowDoc loaded;
        fixture::ReadFromBytes(loaded, bytes);
        CLyricLine* line = loaded.GetScore()->GetLyricLine(0);
        ASSERT_NE(line, nullptr);
        for (int j = 0; j < line->GetSyllableCount(); ++j)
            StoreI16(line->GetSyllable(j) + SyllableRecord::kWidth, 1);
        const Bytes before = fixture::SaveToBytes(loaded);
        m_wnd.SetDocument(&loaded);
        ASSERT_EQ(m_wnd.GetTextField()->GetText(), "one two");
        ASSERT_TRUE(loaded.OnSaveDocument(path.c_str()));
        std::ifstream again(path, std::ios::binary);
        EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before)
            << "showing the line changed the saved score";
        again.close();
        std::filesystem::remove(path);
        m_wnd.SetDocument(m_doc.get());
    }

    // Closed: the question comes (answered No, the score stays as it is).
    m_wnd.GetTextField()->SetText("one two three");
    std::vector<std::string> asked;
    const MessageBoxResponder before = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        asked.push_back(request.text);
        return IDNO;
    });
    EXPECT_TRUE(m_doc->SaveModified());
    SetMessageBoxResponder(before);
    ASSERT_EQ(asked.size(), 1u) << "closing asked nothing";
    EXPECT_EQ(asked[0].rfind("Save changes to ", 0), 0u) << asked[0];
    EXPECT_EQ(stored(*m_doc), "one two three");

    // Another score comes forward: the words stay with their own score, which shows them modified.
    m_wnd.GetTextField()->SetText("one two three four");
    {
        auto other = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(other->GetScore()->BuildStructure(2, 1));
        m_wnd.SetDocument(other.get());
        EXPECT_EQ(stored(*m_doc), "one two three four");
        EXPECT_TRUE(m_doc->IsModified());
        EXPECT_EQ(m_wnd.GetDocument(), other.get());
    }
    EXPECT_EQ(m_wnd.GetDocument(), nullptr) << "the window still holds a score that has gone";
    m_wnd.SetDocument(m_doc.get());
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "one two three four");
}

} // namespace
