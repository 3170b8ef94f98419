// The typed existence checks, one template for the fourteen image classes. The throwing texts
// begin with "[void CheckIs<Type>]", the reporting texts with "[CheckIs<Type>]".

#include <string_view>

#include "core/image_dispatch.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// Tells the two failures apart: for a stored image of another class the text names the type
// expected, not the one found.
template <class Img>
std::string CheckText(const std::string& name, bool exists) {
    const std::string type(ImageTypeName(kImageTypeOfClass<Img>));
    return exists ? "image " + name + " is not of type " + type : "no image with name: " + name;
}

template <class Img>
std::string CheckOperation() {
    return "CheckIs" + std::string(ImageTypeName(kImageTypeOfClass<Img>));
}
}  // namespace

// The table holds plain Image pointers, so the type tag decides: the static_cast is reached only
// when the tag equals the constant of Img. The table keeps ownership of the returned image.
template <class Img>
Img* KorvsysCmdInt::CheckIs(const std::string& name) {
    const auto it = imageTable.find(name);
    const bool exists = it != imageTable.end();
    // exists is tested first, because for a missing name the iterator is end() and must not be
    // dereferenced.
    if (exists && it->second.image->GetType() == kImageTypeOfClass<Img>) return static_cast<Img*>(it->second.image.get());
    throw Error("[void " + CheckOperation<Img>() + "] " + CheckText<Img>(name, exists));
}

// Makes the same test as the throwing form, but a failure becomes one line in reply, so the caller
// must look at the result.
template <class Img>
bool KorvsysCmdInt::CheckIs(const std::string& name, std::ostream& reply) {
    const auto it = imageTable.find(name);
    const bool exists = it != imageTable.end();
    if (exists && it->second.image->GetType() == kImageTypeOfClass<Img>) return true;
    reply << "[" << CheckOperation<Img>() << "] " << CheckText<Img>(name, exists) << '\n';
    return false;
}

// The template bodies are visible only in this source file, so other files link against these
// explicit instantiations; a class left out would fail at link time.
#define KORV_INSTANTIATE_CHECKS(Img)                                   \
    template Img* KorvsysCmdInt::CheckIs<Img>(const std::string&); \
    template bool KorvsysCmdInt::CheckIs<Img>(const std::string&, std::ostream&);
KORV_INSTANTIATE_CHECKS(ByteImage)
KORV_INSTANTIATE_CHECKS(Int8Image)
KORV_INSTANTIATE_CHECKS(Int16Image)
KORV_INSTANTIATE_CHECKS(Int32Image)
KORV_INSTANTIATE_CHECKS(FloatImage)
KORV_INSTANTIATE_CHECKS(DoubleImage)
KORV_INSTANTIATE_CHECKS(ComplexFloatImage)
KORV_INSTANTIATE_CHECKS(ComplexDoubleImage)
KORV_INSTANTIATE_CHECKS(RGB888Image)
KORV_INSTANTIATE_CHECKS(RGB161616Image)
KORV_INSTANTIATE_CHECKS(HSV888Image)
KORV_INSTANTIATE_CHECKS(HSV161616Image)
KORV_INSTANTIATE_CHECKS(YUV888Image)
KORV_INSTANTIATE_CHECKS(YUV161616Image)
#undef KORV_INSTANTIATE_CHECKS

}  // namespace QZ_Korvcore_V3
