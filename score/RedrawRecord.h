#pragma once
// Layout of a redraw record: one area to repaint on one page, as the selection and the tasks keep them and the
// document's repaint takes them.

namespace RedrawRecord {
constexpr int kPage = 0;  // i16: page index
constexpr int kRect = 2;  // 4 x i32: left, top, right, bottom in view pixels
constexpr int kSize = 18; // bytes per record
} // namespace RedrawRecord
