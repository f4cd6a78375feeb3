// Parsing and matching norm references.
#include "datalayer/normbuffers/norm_ref.h"

#include <algorithm>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "platform/number_text.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "platform/code_page.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Reads one blank-padded integer: from 6, length 3 of "    12  3" gives "  3", trimmed to 3. A
// field cut short by the end of the text is still read.
int32_t NumberField(std::string_view ref, size_t from, size_t length) {
    // A text ending before the field is reported as a conversion error here; substr would throw
    // std::out_of_range for a start beyond the end.
    if (ref.size() <= from)
        throw EConvertError("'' is not a valid integer value");
    std::string text(ref.substr(from, length));
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    std::string trimmed = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    int32_t value = 0;
    if (!TryStrToInt(trimmed, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

} // namespace

// A field filled to its last byte has no zero, so the search stops at size and the whole field is
// taken.
std::string FieldText(const char* field, size_t size) {
    const void* zero = std::memchr(field, 0, size);
    const size_t n = zero == nullptr ? size : static_cast<size_t>(static_cast<const char*>(zero) - field);
    return Cp1252ToUtf8(std::string_view(field, n));
}

void PutFieldText(char* field, size_t size, const std::string& utf8) {
    if (size == 0)
        return;
    const std::string bytes = Utf8ToCp1252(utf8);
    // The cut is made after the conversion and so counts Windows-1252 bytes: "ÆØÅ" takes three,
    // not its six in UTF-8, and fits a field of 4 with its zero.
    const size_t n = std::min(bytes.size(), size - 1);
    std::memcpy(field, bytes.data(), n);
    // Clears the whole rest of the field, so nothing of a longer earlier text stays in the record.
    std::memset(field + n, 0, size - n);
}

TNormRef::TNormRef(std::string_view ref) {
    // Text after the first zero is ignored, so the contents of a fixed-size field can be passed
    // whole.
    const size_t zero = ref.find('\0');
    if (zero != std::string_view::npos)
        ref = ref.substr(0, zero);
    if (ref.empty()) {
        NormNr = MissingInt;
        PartNr = MissingInt;
        Niveau = 'L';
        return;
    }
    NormNr = NumberField(ref, 0, 6);
    PartNr = NumberField(ref, 6, 3);
    Niveau = ref.size() >= 10 ? ref[9] : ' ';
    if (ref.size() > 10)
        Kilde = Cp1252ToUtf8(ref.substr(10, 8));
}

int TNormRef::Match(const TNormRef& wanted) const {
    if (NormNr != wanted.NormNr)
        return 0;
    // With part and level equal the source alone decides; another source gives 0 and never falls
    // through to the weaker match below.
    if (PartNr == wanted.PartNr && Niveau == wanted.Niveau)
        return AnsiSameText(Kilde, wanted.Kilde) ? 2 : 0;
    // A stored L row from "QV" gives 1 for a wanted V reference from "ABC03" when those are the
    // current sources. The answer changes with SetKilde, so a cached one holds only for the same
    // NormLevelGeneration.
    if (CompareNiveau(Niveau, wanted.Niveau) >= 0 && IsKilde(Niveau, Kilde) && IsKilde(wanted.Niveau, wanted.Kilde))
        return 1;
    return 0;
}

int TNormRef::ExactMatch(const TNormRef& wanted) const {
    return NormNr == wanted.NormNr && PartNr == wanted.PartNr && Niveau == wanted.Niveau &&
                   AnsiSameText(Kilde, wanted.Kilde)
               ? 2
               : 0;
}

} // namespace kv
