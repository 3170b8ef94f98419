/*
 * Allocates the rows of a RowBuffer and steps its cursor through them. Copies share the rows, but
 * each has its own cursor.
 */
#include "core/files/png_rows.h"

namespace QZ_Korvcore_V3 {

RowBuffer::Store::~Store() {
    for (std::int32_t r = 0; r < nrRows; ++r) delete[] pointers[r];
}

RowBuffer::RowBuffer(std::int32_t height, std::int32_t width, const PngLayout& layout)
    : store_(std::make_shared<Store>()), layout_(layout), width_(width) {
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.PixelBytes());
    store_->pointers = std::make_unique<std::uint8_t*[]>(static_cast<std::size_t>(height));
    for (std::int32_t r = 0; r < height; ++r) {
        store_->pointers[r] = new std::uint8_t[rowBytes]();
        // Counted row by row, so that if a later allocation throws, the destructor frees exactly
        // the rows already made.
        store_->nrRows = r + 1;
    }
    Rewind();
}

void RowBuffer::Rewind() {
    row_ = 0;
    column_ = 0;
    element_ = store_->nrRows > 0 ? store_->pointers[0] : nullptr;
}

void RowBuffer::Advance() {
    if (++column_ < width_) {
        element_ += layout_.PixelBytes();
        return;
    }
    column_ = 0;
    ++row_;
    // After the last pixel Current gives null until Rewind.
    element_ = row_ < store_->nrRows ? store_->pointers[row_] : nullptr;
}

}  // namespace QZ_Korvcore_V3
