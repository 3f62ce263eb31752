/*
 * Implements SafeArray bounds and element checks and the Variant value, held as a std::variant
 * whose alternative index maps to a type code. Typed getters go through get, which throws
 * DISP_E_TYPEMISMATCH on the wrong alternative. changeType first turns a scalar source into a
 * double, treating texts and Booleans specially, then rounds or formats it into the target. Errors
 * are thrown as AutomationError through typeMismatch and overflow.
 */
#include <comlite/variant.h>

#include <comlite/errorinfo.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace comlite {

namespace {

constexpr char kSource[] = "comlite";

[[noreturn]] void typeMismatch() {
    throw AutomationError(DISP_E_TYPEMISMATCH, kSource, "Type mismatch");
}

[[noreturn]] void overflow() {
    throw AutomationError(DISP_E_OVERFLOW, kSource, "Overflow");
}

bool isElementType(VARTYPE vt) {
    return vt == VT_VARIANT || vt == VT_UI1 || vt == VT_I2 || vt == VT_I4 || vt == VT_R8 || vt == VT_BSTR;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A text read as a number: optional sign, digits, a point and an exponent, blanks around.
double parseNumber(const std::string& text) {
    std::string_view s = trimmed(text);
    // from_chars rejects a leading '+', so it is stripped first; e.g. " +1.5e2 " reads as 150.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Empty text, text from_chars cannot read at all, or characters after the number are a type
    // mismatch.
    if (s.empty() || end != s.data() + s.size()) {
        typeMismatch();
    }
    if (ec == std::errc::result_out_of_range)
        overflow();
    return value;
}

std::string formatNumber(double value) {
    char buffer[32];
    // Up to 15 significant digits with an uppercase exponent and no trailing zeros, e.g. 0.1 gives
    // "0.1" and 1e20 gives "1E+20".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return buffer;
}

template <class Int> Int roundToInteger(double value) {
    // NaN fits no integer, so it is reported as an overflow.
    if (std::isnan(value))
        overflow();
    const double rounded = std::nearbyint(value); // the default rounding: half to even
    // The range check is on the rounded value: for int16_t, 32767.4 rounds to 32767 and passes,
    // while 32767.5 rounds to 32768 and overflows; for uint8_t, -0.4 rounds to zero and passes.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        overflow();
    return static_cast<Int>(rounded);
}

} // namespace

SafeArray::SafeArray(VARTYPE elementType, int32_t lowerBound) : elementType_(elementType), lowerBound_(lowerBound) {
    if (!isElementType(elementType))
        throw AutomationError(E_INVALIDARG, kSource, "Unsupported array element type");
}

SafeArray::SafeArray(VARTYPE elementType, std::vector<Variant> elements, int32_t lowerBound)
    : SafeArray(elementType, lowerBound) {
    for (const Variant& v : elements)
        checkElement(v);
    elements_ = std::move(elements);
    // Called for its check: e.g. a lower bound of 2147483647 with two elements would put the upper
    // bound past int32_t, which throws DISP_E_OVERFLOW.
    upperBound(); // the bounds must fit
}

int32_t SafeArray::upperBound() const {
    // Computed in 64 bits so that lower bound plus size cannot wrap; e.g. bound 1 with 3 elements
    // gives 3.
    const int64_t upper = int64_t{lowerBound_} + static_cast<int64_t>(elements_.size()) - 1;
    if (upper > std::numeric_limits<int32_t>::max())
        overflow();
    return static_cast<int32_t>(upper);
}

size_t SafeArray::size() const {
    return elements_.size();
}

bool SafeArray::empty() const {
    return elements_.empty();
}

size_t SafeArray::offset(int32_t index) const {
    // The offset from the lower bound, in 64 bits; e.g. index 5 with lower bound 3 is element 2.
    const int64_t at = int64_t{index} - lowerBound_;
    if (at < 0 || at >= static_cast<int64_t>(elements_.size()))
        throw AutomationError(DISP_E_BADINDEX, kSource, "Subscript out of range");
    return static_cast<size_t>(at);
}

const Variant& SafeArray::at(int32_t index) const {
    return elements_[offset(index)];
}

void SafeArray::set(int32_t index, Variant value) {
    checkElement(value);
    elements_[offset(index)] = std::move(value);
}

void SafeArray::append(Variant value) {
    checkElement(value);
    // Refuses the element whose index would be one past int32_t's maximum.
    if (int64_t{lowerBound_} + static_cast<int64_t>(elements_.size()) > std::numeric_limits<int32_t>::max())
        overflow();
    elements_.push_back(std::move(value));
}

void SafeArray::checkElement(const Variant& value) const {
    // A VT_VARIANT array takes any value; any other array needs the exact type code.
    if (elementType_ != VT_VARIANT && value.vt() != elementType_)
        typeMismatch();
}

bool operator==(const SafeArray& a, const SafeArray& b) {
    return a.elementType_ == b.elementType_ && a.lowerBound_ == b.lowerBound_ && a.elements_ == b.elements_;
}

Variant::Variant(std::string s) : value_(std::move(s)) {}
Variant::Variant(const char* s) : value_(std::string(s)) {}
Variant::Variant(int32_t v) : value_(v) {}
Variant::Variant(int16_t v) : value_(v) {}
Variant::Variant(double v) : value_(v) {}
Variant::Variant(bool v) : value_(Bool{v ? VARIANT_TRUE : VARIANT_FALSE}) {}
Variant::Variant(uint8_t v) : value_(v) {}
Variant::Variant(SafeArray a) : value_(std::move(a)) {}
Variant::Variant(std::shared_ptr<Dispatch> object) : value_(std::move(object)) {}

Variant Variant::null() {
    Variant v;
    v.value_ = Null{};
    return v;
}

VARTYPE Variant::vt() const {
    // Listed in the order of the Value alternatives, which the static_assert checks only by count.
    static constexpr VARTYPE kCodes[] = {VT_EMPTY, VT_NULL,     VT_I2,   VT_I4,  VT_R8,
                                         VT_BSTR,  VT_DISPATCH, VT_BOOL, VT_UI1, VT_ARRAY};
    static_assert(std::size(kCodes) == std::variant_size_v<Value>);
    // An array's code combines VT_ARRAY with its element type, e.g. VT_ARRAY | VT_I4.
    if (const auto* array = std::get_if<SafeArray>(&value_))
        return VT_ARRAY | array->elementType();
    return kCodes[value_.index()];
}

template <class T> const T& Variant::get() const {
    const T* value = std::get_if<T>(&value_);
    if (!value)
        typeMismatch();
    return *value;
}

const std::string& Variant::asString() const {
    return get<std::string>();
}
int32_t Variant::asInt32() const {
    return get<int32_t>();
}
int16_t Variant::asInt16() const {
    return get<int16_t>();
}
double Variant::asDouble() const {
    return get<double>();
}
bool Variant::asBool() const {
    // Any stored value other than VARIANT_FALSE reads as true.
    return get<Bool>().value != VARIANT_FALSE;
}
VARIANT_BOOL Variant::asVariantBool() const {
    return asBool() ? VARIANT_TRUE : VARIANT_FALSE;
}
uint8_t Variant::asByte() const {
    return get<uint8_t>();
}
const SafeArray& Variant::asArray() const {
    return get<SafeArray>();
}
SafeArray& Variant::asArray() {
    return const_cast<SafeArray&>(std::as_const(*this).asArray());
}
const std::shared_ptr<Dispatch>& Variant::asObject() const {
    return get<std::shared_ptr<Dispatch>>();
}

Variant Variant::changeType(VARTYPE target) const {
    // An exact match returns a copy, except arrays and objects, which fall through to the source
    // switch and end in a type mismatch.
    if (target == vt() && !isArray() && target != VT_DISPATCH)
        return *this;
    const VARTYPE source = vt();
    if (target == VT_BSTR) {
        switch (source) {
        case VT_EMPTY:
            return Variant(std::string());
        case VT_BOOL:
            return Variant(asBool() ? "True" : "False");
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_R8:
            // Every number goes to text through its double, e.g. VT_I4 42 formats as "42".
            return Variant(formatNumber(changeType(VT_R8).asDouble()));
        default:
            typeMismatch();
        }
    }
    double number = 0;
    switch (source) {
    case VT_EMPTY:
        break;
    case VT_I2:
        number = asInt16();
        break;
    case VT_I4:
        number = asInt32();
        break;
    case VT_UI1:
        number = asByte();
        break;
    case VT_R8:
        number = asDouble();
        break;
    case VT_BOOL:
        // A Boolean counts as -1 or 0, so true to VT_UI1 overflows and true to VT_I4 gives -1.
        number = asVariantBool();
        break;
    case VT_BSTR:
        // The words True and False, in any case and with blanks around, are read only when the
        // target is VT_BOOL; converted to a number they are a type mismatch.
        if (target == VT_BOOL && equalsIgnoringCase(trimmed(asString()), "True"))
            return Variant(true);
        if (target == VT_BOOL && equalsIgnoringCase(trimmed(asString()), "False"))
            return Variant(false);
        number = parseNumber(asString());
        break;
    default:
        typeMismatch();
    }
    switch (target) {
    case VT_I2:
        return Variant(roundToInteger<int16_t>(number));
    case VT_I4:
        return Variant(roundToInteger<int32_t>(number));
    case VT_UI1:
        return Variant(roundToInteger<uint8_t>(number));
    case VT_R8:
        return Variant(number);
    case VT_BOOL:
        // Any nonzero number is true, so "0.0" gives false and "2" gives true.
        return Variant(number != 0);
    default:
        typeMismatch();
    }
}

bool operator==(const Variant& a, const Variant& b) {
    // Equal only with the same alternative and an equal value; objects compare by pointer.
    return a.value_ == b.value_;
}

} // namespace comlite
