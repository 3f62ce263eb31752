#pragma once
// Automation values: Variant holds nothing (VT_EMPTY), a null (VT_NULL), one scalar, an object, or a
// one-dimensional SafeArray. Every typed getter throws AutomationError with DISP_E_TYPEMISMATCH when the
// value holds another type; changeType converts between the scalar types the way automation does.

#include <comlite/export.h>
#include <comlite/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace comlite {

class Dispatch;
class Variant;

// A one-dimensional array with a lower bound. Its elements all have the element type, except in an
// array of VT_VARIANT, whose elements may be any Variant.
class COMLITE_API SafeArray {
public:
    // An empty array (no elements) of VT_VARIANT, VT_UI1, VT_I2, VT_I4, VT_R8 or VT_BSTR elements;
    // any other element type throws AutomationError (E_INVALIDARG).
    explicit SafeArray(VARTYPE elementType, int32_t lowerBound = 0);
    SafeArray(VARTYPE elementType, std::vector<Variant> elements, int32_t lowerBound = 0);

    VARTYPE elementType() const { return elementType_; }
    int32_t lowerBound() const { return lowerBound_; }
    // lowerBound() - 1 for an empty array.
    int32_t upperBound() const;
    size_t size() const;
    bool empty() const;

    // The element at an index from lowerBound() to upperBound(); DISP_E_BADINDEX otherwise.
    const Variant& at(int32_t index) const;
    void set(int32_t index, Variant value);
    // Adds an element after the last one.
    void append(Variant value);
    const std::vector<Variant>& elements() const { return elements_; }

    friend COMLITE_API bool operator==(const SafeArray&, const SafeArray&);

private:
    void checkElement(const Variant& value) const;
    size_t offset(int32_t index) const;

    VARTYPE elementType_;
    int32_t lowerBound_;
    std::vector<Variant> elements_;
};

class COMLITE_API Variant {
public:
    Variant() = default;                       // VT_EMPTY
    Variant(std::string s);                    // VT_BSTR
    Variant(const char* s);                    // VT_BSTR (never a Boolean)
    Variant(int32_t v);                        // VT_I4
    Variant(int16_t v);                        // VT_I2
    Variant(double v);                         // VT_R8
    Variant(bool v);                           // VT_BOOL, stored as -1 / 0
    Variant(uint8_t v);                        // VT_UI1
    Variant(SafeArray a);                      // VT_ARRAY | element type
    Variant(std::shared_ptr<Dispatch> object); // VT_DISPATCH
    static Variant null();                     // VT_NULL

    // The type code: VT_ARRAY combined with the element type for an array.
    VARTYPE vt() const;
    bool isEmpty() const { return vt() == VT_EMPTY; }
    bool isNull() const { return vt() == VT_NULL; }
    bool isArray() const { return (vt() & VT_ARRAY) != 0; }

    const std::string& asString() const;
    int32_t asInt32() const;
    int16_t asInt16() const;
    double asDouble() const;
    bool asBool() const;
    // The automation Boolean: VARIANT_TRUE (-1) or VARIANT_FALSE (0).
    VARIANT_BOOL asVariantBool() const;
    uint8_t asByte() const;
    const SafeArray& asArray() const;
    SafeArray& asArray();
    const std::shared_ptr<Dispatch>& asObject() const;

    // The value converted to a scalar type (VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_UI1) as automation
    // converts: numbers round half to even, texts are read as numbers or "True"/"False", VT_EMPTY
    // is 0 or "". DISP_E_OVERFLOW when the number does not fit, DISP_E_TYPEMISMATCH otherwise.
    Variant changeType(VARTYPE target) const;

    friend COMLITE_API bool operator==(const Variant&, const Variant&);

private:
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    struct Bool {
        VARIANT_BOOL value;
        friend bool operator==(Bool, Bool) = default;
    };
    using Value = std::variant<std::monostate, Null, int16_t, int32_t, double, std::string, std::shared_ptr<Dispatch>,
                               Bool, uint8_t, SafeArray>;
    template <class T> const T& get() const;

    Value value_;
};

} // namespace comlite
