/*
 * Turns a PNG into picture rows, one per call of next. A row comes from PngRows, goes through
 * rgbaRow unless its indices can be kept, is shrunk by FittedRows when the size changes, and is
 * mapped by ColourRows into row_, which the caller borrows.
 */
#include "convert/png/imported_rows.h"

namespace {

ImageSize sizeOf(const PngRows& png, Fit fit) {
  if (fit == Fit::None) return ImageSize{png.width(), png.height()};
  return fittedSize(png.width(), png.height(), fitArea(fit));
}

bool resized(const PngRows& png, ImageSize size) {
  return size.width != png.width() || size.height != png.height();
}

}  // namespace

// Each initialiser uses members declared before it (png_, then size_, then keepIndices_), so the
// declaration order matters. Indices are kept just for an unscaled PNG whose palette is the
// default one.
ImportedRows::ImportedRows(const std::filesystem::path& path, const ColourMapping& colours, Fit fit)
    : png_(path.string()), size_(sizeOf(png_, fit)),
      keepIndices_(!resized(png_, size_) && png_.indexed() && isDefaultPalette(png_.palette())),
      colours_(size_.width, keepIndices_, colours),
      row_(static_cast<std::size_t>(size_.width)) {
  if (png_.indexed()) rgba_.resize(static_cast<std::size_t>(png_.width()) * 4);
  if (resized(png_, size_)) fitted_.emplace(png_.width(), png_.height(), size_, [this] { return rgbaRow(); });
}

const std::uint8_t* ImportedRows::rgbaRow() {
  const std::uint8_t* row = png_.next();
  if (!png_.indexed()) return row;
  png_.indicesToRgba(row, rgba_.data());
  return rgba_.data();
}

const std::uint8_t* ImportedRows::next() {
  const std::uint8_t* row = fitted_ ? fitted_->next() : keepIndices_ ? png_.next() : rgbaRow();
  colours_.map(row, row_.data());
  if (++made_ == size_.height) png_.finish();
  return row_.data();
}

void ImportedRows::finish() { png_.finish(); }
