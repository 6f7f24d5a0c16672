#pragma once
// Layout of the message record that the byte senders build and SendSysEx sends: a tag, the length (6 plus the
// number of message bytes), four bytes not used by the engine, then the message itself.

namespace MessageRecord {
constexpr int kTag = 0;    // u8
constexpr int kLength = 1; // u8
constexpr int kBytes = 6;  // the message bytes
constexpr int kHeaderSize = 6;
constexpr int kMaxLength = 255; // the length is one byte
} // namespace MessageRecord
