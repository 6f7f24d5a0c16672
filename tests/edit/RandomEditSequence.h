#pragma once
// Seeded random edit sequences: a score made from the seed (several tracks and voices, beams across barlines,
// ties, tuplets, several pages), then selections, cursor moves, commands through the document's command handler
// and Undo and Redo, each checked as it happens. After every step the score keeps its invariants and its file
// reads back to the same bytes; a command that goes onto the history is undone to the bytes from before and redone
// to those from after, and one that does not changes nothing; at the end Undo all the way gives the start's bytes
// and Redo all the way the end's. The same seed repeats the same run.

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "tests/support/ItemBuilders.h"

class CVesDoc;

namespace fixture {

class RandomEditSequence {
public:
    // Every command the sequences know, in the order a seed draws from.
    static const std::vector<UINT>& AllCommands();
    // Those whose Undo is not yet exact, each with its fault.
    static const std::vector<UINT>& FaultyCommands();
    // All the others: the mix the default run draws from.
    static const std::vector<UINT>& DefaultCommands();

    RandomEditSequence(uint32_t seed, std::vector<UINT> commands = DefaultCommands());
    ~RandomEditSequence();
    RandomEditSequence(const RandomEditSequence&) = delete;
    RandomEditSequence& operator=(const RandomEditSequence&) = delete;

    // Runs `steps` steps and the closing Undo and Redo; "" when every check held, else the seed, the step and
    // what went wrong, with the steps taken so far.
    std::string Run(int steps);
    // The commands that went onto the history during the run.
    const std::set<UINT>& Stepped() const { return m_stepped; }

private:
    void BuildScore();
    // Selects `count` notes and rests in a row of one track measure (1 to 3 when 0).
    void SelectNotes(int count = 0);
    void SelectRange();
    void MoveCursor();
    std::string RunCommand(UINT id);
    std::string UndoOrRedo(bool undo);
    // The invariants and the read-back of the file as it is now; "" when both hold.
    std::string CheckNow();
    // The file with nothing selected (a selection is no part of what Undo gives back).
    Bytes Unselected();
    int Pick(int count);
    // Whether any track measure holds an item of the type.
    bool HasItem(int type) const;
    // Adds a line to the steps a failure prints.
    void Log(const std::string& line);

    uint32_t m_seed;
    std::vector<UINT> m_commands;
    std::mt19937 m_rng;
    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_log;
    std::string m_stepPrefix;
    std::set<UINT> m_stepped;
};

} // namespace fixture
