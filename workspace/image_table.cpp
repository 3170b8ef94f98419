/*
 * Manages the named images of the workspace, each stored with its display table and a text history
 * of the requests that led to it. Most operations find their entry through EntryOf, which raises
 * the caller's own error text for an unknown name. Whatever would delete or replace an image first
 * passes RefusePinned, before the table changes. Histories grow by whole requests or by an
 * indented copy of another image's history, and both ways check the size limit first.
 */
#include "base/number_text.h"
#include "base/word_text.h"
#include "core/display_lut.h"
#include "core/image_type_factory.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kGetImageError = "[KorvsysCmdInt::GetImage] can not get image, no image with name: ";
constexpr const char* kEraseImageError = "[KorvsysCmdInt::EraseImage] can not erase image, no image with name: ";
constexpr const char* kRenameError =
    "[KorvsysCmdInt::ChangeImageName] can not change imageName, no image with name: ";
constexpr const char* kGetLUTError = "[KorvsysCmdInt::SetLUT] can get displayLUT, no image with name: ";
constexpr const char* kSetLUTError = "[KorvsysCmdInt::SetLUT] can set displayLUT, no image with name: ";
constexpr const char* kGetHistoryError = "[KorvsysCmdInt::GetHistory] can not get history, no image with name: ";
constexpr const char* kAddToHistoryError = "[KorvsysCmdInt::AddToHistory] no image with name: ";
constexpr const char* kCheckIsImageError = "[CheckIsImage] no image with name: ";
constexpr const char* kTruncatedMark = "**** history truncated ********\n";
}  // namespace

// An image that does not own its buffer counts as pinned. Callers run this before they touch the
// table, so a refusal leaves it unchanged.
void KorvsysCmdInt::RefusePinned(const char* operation, const std::string& name, const Image& image) {
    if (!image.OwnsBuf())
        throw Error(operation, "image " + name + " is pinned by cl_pinimage, use cl_unpinImage first");
}

// The reference stays valid while other names come and go, since std::map does not move its nodes;
// it ends when this entry is erased.
ImageEntry& KorvsysCmdInt::EntryOf(const std::string& name, const char* errorText) {
    const auto it = imageTable.find(name);
    if (it == imageTable.end()) throw Error(errorText + name);
    return it->second;
}

const ImageEntry& KorvsysCmdInt::EntryOf(const std::string& name, const char* errorText) const {
    const auto it = imageTable.find(name);
    if (it == imageTable.end()) throw Error(errorText + name);
    return it->second;
}

void KorvsysCmdInt::InsertImage(const std::string& name, std::unique_ptr<Image>&& image, DisplayLUT lut,
                                const std::string& history, bool replace) {
    const auto existing = imageTable.find(name);
    if (!replace && existing != imageTable.end()) {
        throw Error("[KorvsysCmdInt::InsertImage] can not insert image " + name + ", image with same name already exists");
    }
    if (name.empty()) throw Error("[KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName");
    if (!image) throw Error("[KorvsysCmdInt::InsertImage] can not insert image " + name + ", no image object given");
    // An image without pixels has no type name: list, info and write would fail on it for
    // every client until it was deleted.
    if (!image->IsInitialised())
        throw Error("[KorvsysCmdInt::InsertImage] can not insert image " + name + ", image has no pixels");
    // Replacing deletes the image stored so far, hence the pin check. Putting the same object back
    // deletes nothing, so it is allowed even while pinned.
    if (existing != imageTable.end() && existing->second.image.get() != image.get())
        RefusePinned("KorvsysCmdInt::InsertImage", name, *existing->second.image);
    ImageEntry entry;
    // Default is only a request to choose by image: it is resolved here, so the table stores the
    // outcome.
    entry.lut = lut == DisplayLUT::Default ? DefaultLUTForImage(*image) : lut;
    // GetHistory hands out a history without its last line end, so it is put back here. An empty
    // history stays empty and gets no blank first line.
    entry.history = history.empty() ? std::string() : history + "\n";
    // Nothing can fail from here on: the image changes hands exactly once.
    if (existing != imageTable.end() && existing->second.image.get() == image.get()) {
        (void)existing->second.image.release();  // the same object comes back in through `image`
    }
    entry.image = std::move(image);
    imageTable.insert_or_assign(name, std::move(entry));
}

// The table keeps ownership: the pointer outlives a rename, but not the erasing or replacing of
// the image.
Image* KorvsysCmdInt::GetImage(const std::string& name) { return EntryOf(name, kGetImageError).image.get(); }

void KorvsysCmdInt::EraseImage(const std::string& name) {
    RefusePinned("KorvsysCmdInt::EraseImage", name, *EntryOf(name, kEraseImageError).image);
    imageTable.erase(name);
}

void KorvsysCmdInt::EraseAllImages() {
    // All images are checked before the first is deleted, so one pinned image keeps the whole
    // table as it was.
    for (const auto& [name, entry] : imageTable) RefusePinned("KorvsysCmdInt::EraseAllImages", name, *entry.image);
    imageTable.clear();
}

void KorvsysCmdInt::ChangeImageName(const std::string& oldName, const std::string& newName) {
    const auto old = imageTable.find(oldName);
    if (old == imageTable.end()) throw Error(kRenameError + oldName);
    // Without this return, a pinned image renamed to its own name would be refused below as if it
    // were being replaced.
    if (oldName == newName) return;
    if (const auto replaced = imageTable.find(newName); replaced != imageTable.end())
        RefusePinned("KorvsysCmdInt::ChangeImageName", newName, *replaced->second.image);
    // Only the entry moves, the Image object stays where it is, so a pinned image may itself be
    // renamed. It must be moved out first, as erase destroys what the node still holds.
    ImageEntry entry = std::move(old->second);
    imageTable.erase(old);
    imageTable.insert_or_assign(newName, std::move(entry));  // an image stored under newName goes
}

DisplayLUT KorvsysCmdInt::GetLUT(const std::string& name) const { return EntryOf(name, kGetLUTError).lut; }

void KorvsysCmdInt::SetLUT(const std::string& name, DisplayLUT lut) { EntryOf(name, kSetLUTError).lut = lut; }

std::string KorvsysCmdInt::GetHistory(const std::string& name) const {
    // Comes before the lookup, so with history disabled even an unknown name gets this text and no
    // error.
    if (!HistoryEnabled()) return "*** History is disabled";
    std::string history = EntryOf(name, kGetHistoryError).history;
    if (!history.empty() && history.back() == '\n') history.pop_back();
    return history;
}

// Keeps the oldest half when the history outgrew the maximum; markers stack at the front.
// The comparison is unsigned, so a negative maximum never truncates.
void KorvsysCmdInt::TruncateHistory(std::string& history) const {
    const auto maximum = static_cast<std::uint64_t>(maxHistorySize);
    // With a maximum of 1000, a history of 1200 characters becomes the marker followed by its
    // first 500 characters.
    if (history.size() > maximum) history = kTruncatedMark + history.substr(0, maximum / 2);
}

void KorvsysCmdInt::AddToHistory(const std::string& name) {
    if (!HistoryEnabled()) return;
    std::string& history = EntryOf(name, kAddToHistoryError).history;
    // Truncating before the append keeps the new request whole; the stored text may therefore
    // exceed the maximum until the next addition.
    TruncateHistory(history);
    history += currentRequest + "\n";
}

void KorvsysCmdInt::AddToHistory(const std::string& name, const std::string& sourceName) {
    if (!HistoryEnabled()) return;
    std::string& history = EntryOf(name, kAddToHistoryError).history;
    TruncateHistory(history);
    const std::string& source = EntryOf(sourceName, kAddToHistoryError).history;
    // At a maximum of 1000, lengths of 600 and 400 already reach the limit, and a one-line note
    // replaces the copy. A negative maximum converts to a huge unsigned value and never gets here.
    if (history.size() + source.size() >= static_cast<std::uint64_t>(maxHistorySize)) {
        history += "***** history of " + sourceName + " is truncated\n";
        return;
    }
    // Every line of the source gets "----" in front; its final line end stays as it is.
    const bool endsWithNewLine = !source.empty() && source.back() == '\n';
    // A source of "a\nb\n" is cut to "a\nb", becomes "----a\n----b" and gets its line end back
    // below. The block is a separate copy, so an image may also be added to its own history.
    std::string block = "----" + QZ_Util::ReplaceAll(source.substr(0, source.size() - endsWithNewLine), "\n", "\n----");
    if (endsWithNewLine) block += '\n';
    history += "****" + sourceName + "\n" + block + "****" + sourceName + "\n";
}

// Reports an unknown name in the returned text instead of throwing, unlike the EntryOf users.
std::string KorvsysCmdInt::ImageInfo(const std::string& name) const {
    const auto it = imageTable.find(name);
    if (it == imageTable.end()) return "[ImageInfo] no image with name: " + name + "\n";
    const Image& image = *it->second.image;
    // Height comes first: an image 640 wide and 480 high reads "(480x640)".
    return name + " " + GetImageType(image) + " (" + QZ_Util::IntToStr(image.GetHeight()) + "x" +
           QZ_Util::IntToStr(image.GetWidth()) + ")\n";
}

std::string KorvsysCmdInt::ListImages() const {
    std::string listing;
    for (const auto& entry : imageTable) listing += ImageInfo(entry.first);
    return listing;
}

// Names come in map order, each followed by a space, the last one too; without scripts the text is
// empty.
std::string KorvsysCmdInt::ListScripts() const {
    std::string listing;
    for (const auto& entry : scriptTable) listing += entry.first + " ";
    return listing;
}

bool KorvsysCmdInt::CheckIsImage(const std::string& name) const {
    if (!IsImage(name)) throw Error(kCheckIsImageError + name);
    return true;
}

bool KorvsysCmdInt::CheckIsImage(const std::string& name, std::ostream& reply) const {
    if (IsImage(name)) return true;
    reply << kCheckIsImageError << name << '\n';
    return false;
}

// An unknown name raises the error of GetImage.
std::string GetImageTypeByName(KorvsysCmdInt& workspace, const std::string& name) {
    return GetImageType(*workspace.GetImage(name));
}

}  // namespace QZ_Korvcore_V3
