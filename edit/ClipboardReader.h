#pragma once
// Reads a clipboard block of score items (edit/ClipboardRecord.h) into its parts, checking every length against
// the block before anything is used: the header, each measure entry with its own items, and each track measure
// with its items up to its end record. The parts point into the block.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"

struct ClipboardBlock {
    struct BarEntry {
        const BYTE* record { nullptr }; // the measure record, object word first
        int recordSize { 0 };
        int itemCount { 0 };
        const BYTE* items { nullptr }; // the measure's own items, each object word first
        uint32_t itemsLength { 0 };
    };
    struct TrkBarEntry {
        const BYTE* record { nullptr }; // the 24-byte track measure record
        const BYTE* items { nullptr };  // its copied items and the end record, each object word first
        uint32_t itemsLength { 0 };
        int itemCount { 0 }; // the end record not counted
    };
    const BYTE* header { nullptr };
    std::vector<BarEntry> bars;
    std::vector<TrkBarEntry> trkBars;
};

// Why a block is refused.
enum class ClipboardRefusal {
    none,
    malformed,      // a length or record reaches past its stream, a stream is incomplete, or a record to paste is
                    // of a kind its list cannot hold or not sound for its kind (as a file's item list would be)
    nothingToPaste, // only clefs and key signatures were copied
    newerVersion,   // the block needs a newer document version than the reader's
};

// Splits a block into its parts; a block that is refused leaves `out` empty.
ClipboardRefusal ReadClipboardBlock(const BYTE* data, size_t size, uint16_t documentVersion, ClipboardBlock* out);
