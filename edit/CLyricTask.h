#pragma once
// Hangs the syllables of one lyric line on the notes of its voice, from the line's first measure on, one lyric item
// per placed syllable. Undo gives back the lyric array and the measures as they were, and the Lyrics window's line
// in hand with them. The window's Insert and Delete Lyric are tasks of this class too, so that the lyric array's
// copies in the history stay in the order of the edits.

#include <memory>

#include "foundation/CommandIds.h"
#include "score/CScoreTask.h"

class CLyricArray;

class CLyricTask : public CScoreTask {
public:
    static constexpr uint32_t kCommand = Cmd::kEnterLyrics;

    CLyricTask();
    ~CLyricTask() override;

    // Starts on a document for a track and a lyric line: keeps a copy of the lyric array and saves the line's
    // first measure of the track. FALSE when memory runs out.
    BOOL Begin(CVesDoc* doc, int track, int line);
    // The distribution; FALSE (the score as before) when the line is missing or memory runs out.
    BOOL PlaceLyrics(int line);
    // Exchanges the kept lyric array with the score's and the kept line with the Lyrics window's, then the measures as
    // the base does, then has the window load its tabs again; again redoes.
    void Undo() override;

    int GetLine() const { return m_line; }

private:
    // Rebuilds the beat charts of the measures that hold the line's placed words, saving every staff of them
    // first.
    BOOL MakeRoomForWords(int line, int firstBar, int lastBar);

    int m_track { 0 };
    int m_line { 0 };
    // The Lyrics window's line before the edit; after an Undo, the one it showed when undone.
    int m_windowLine { 0 };
    std::unique_ptr<CLyricArray> m_savedLyrics;
};
