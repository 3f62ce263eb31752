// Identifiers, automation values and per-thread error information.
#include <comlite/errorinfo.h>
#include <comlite/guid.h>
#include <comlite/variant.h>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace comlite;

namespace {

// The number of the AutomationError that `f` throws; 0 when it throws none.
template <class F> HRESULT errorOf(F f) {
    // Only AutomationError is caught; any other exception leaves the helper and fails the test. A
    // call that returns normally gives 0, which is S_OK and so never equals one of the error codes
    // it is compared with.
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

// Parsing accepts lowercase hex and toString writes uppercase, yet the round trip still compares
// equal. bytes[0] = 0x5B and bytes[15] = 0xE4 show that the bytes are stored in the order the text
// is written.
TEST(ComliteGuid, ParsesAndFormatsTheBracedForm) {
    const auto g = Guid::parse("{5bc45cf6-7048-4576-9F62-a142ab24bee4}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toString(), "{5BC45CF6-7048-4576-9F62-A142AB24BEE4}");
    EXPECT_EQ(Guid::parse(g->toString()), g);
    EXPECT_EQ(g->bytes[0], 0x5B);
    EXPECT_EQ(g->bytes[15], 0xE4);
    // Guids compare by value, so a last digit of 1 orders before a last digit of 2.
    EXPECT_LT(Guid::literal("{00000000-0000-0000-0000-000000000001}"),
              Guid::literal("{00000000-0000-0000-0000-000000000002}"));
    EXPECT_TRUE(Guid().isNull());
    // Each rejected string breaks one rule of the braced form: empty text, missing braces, a last
    // group one digit short, a trailing space in place of the brace, an underscore in place of a
    // hyphen, a non-hex G, or an extra closing brace.
    for (const char* bad : {"", "5BC45CF6-7048-4576-9F62-A142AB24BEE4", "{5BC45CF6-7048-4576-9F62-A142AB24BEE}",
                            "{5BC45CF6-7048-4576-9F62-A142AB24BEE4 ", "{5BC45CF6_7048-4576-9F62-A142AB24BEE4}",
                            "{5BC45CF6-7048-4576-9F62-A142AB24BEEG}", "{5BC45CF6-7048-4576-9F62-A142AB24BEE4}}"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

// A C string literal must give VT_BSTR, like std::string does. Arrays combine VT_ARRAY with their
// element type.
TEST(ComliteVariant, EachConstructorGivesItsTypeCode) {
    const std::pair<Variant, VARTYPE> cases[] = {
        {Variant(), VT_EMPTY},
        {Variant::null(), VT_NULL},
        {Variant(std::string("x")), VT_BSTR},
        {Variant("x"), VT_BSTR},
        {Variant(int32_t{7}), VT_I4},
        {Variant(int16_t{7}), VT_I2},
        {Variant(7.5), VT_R8},
        {Variant(true), VT_BOOL},
        {Variant(uint8_t{7}), VT_UI1},
        {Variant(SafeArray(VT_VARIANT)), VT_ARRAY | VT_VARIANT},
        {Variant(SafeArray(VT_UI1)), VT_ARRAY | VT_UI1},
        {Variant(SafeArray(VT_BSTR)), VT_ARRAY | VT_BSTR},
    };
    for (const auto& [value, vt] : cases)
        EXPECT_EQ(value.vt(), vt);
}

// isEmpty is true only for VT_EMPTY, so an array with no elements and an empty text are not empty.
// An empty array's upperBound is -1, one below a lower bound of 0.
TEST(ComliteVariant, TellsNothingAnEmptyArrayAndAnEmptyTextApart) {
    const Variant nothing;
    const Variant emptyArray = SafeArray(VT_VARIANT);
    const Variant emptyText = std::string();
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_FALSE(emptyArray.isEmpty());
    EXPECT_TRUE(emptyArray.isArray());
    EXPECT_TRUE(emptyArray.asArray().empty());
    EXPECT_EQ(emptyArray.asArray().upperBound(), -1);
    EXPECT_FALSE(emptyText.isEmpty());
    EXPECT_NE(nothing, emptyArray);
    EXPECT_NE(nothing, emptyText);
    EXPECT_NE(emptyArray, emptyText);
}

// Automation true is -1, so it converts to I4 as -1 and to text as "True". A nonzero number such
// as 5 converts to true.
TEST(ComliteVariant, BooleansAreMinusOneAndZero) {
    EXPECT_EQ(Variant(true).asVariantBool(), -1);
    EXPECT_EQ(Variant(false).asVariantBool(), 0);
    EXPECT_EQ(Variant(true).changeType(VT_I4).asInt32(), -1);
    EXPECT_EQ(Variant(true).changeType(VT_BSTR).asString(), "True");
    EXPECT_TRUE(Variant(int32_t{5}).changeType(VT_BOOL).asBool());
}

// Typed getters never convert: even an I2 read with asInt32 is refused. Conversions go through
// changeType.
TEST(ComliteVariant, TypedGettersRefuseAnotherType) {
    const Variant text = "12";
    EXPECT_EQ(text.asString(), "12");
    EXPECT_EQ(errorOf([&] { (void)text.asInt32(); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([&] { (void)Variant(int16_t{1}).asInt32(); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([&] { (void)Variant(int32_t{1}).asBool(); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([&] { (void)Variant().asString(); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([&] { (void)Variant(uint8_t{1}).asArray(); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([&] { (void)Variant(1.0).asObject(); }), DISP_E_TYPEMISMATCH);
}

// Doubles round half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text is read with
// surrounding spaces ignored, exponents are allowed and boolean words match in any case. Empty
// converts to 0 or "".
TEST(ComliteVariant, ChangeTypeConvertsAsAutomationDoes) {
    struct Case {
        Variant from;
        VARTYPE to;
        Variant expected;
    };
    const Case cases[] = {
        {Variant(2.5), VT_I4, Variant(int32_t{2})}, // half to even
        {Variant(3.5), VT_I2, Variant(int16_t{4})},
        {Variant(-2.5), VT_I4, Variant(int32_t{-2})},
        {Variant(" 12 "), VT_I4, Variant(int32_t{12})},
        {Variant("-1.5e1"), VT_R8, Variant(-15.0)},
        {Variant("true"), VT_BOOL, Variant(true)},
        {Variant("FALSE"), VT_BOOL, Variant(false)},
        {Variant("0"), VT_BOOL, Variant(false)},
        {Variant(), VT_I4, Variant(int32_t{0})},
        {Variant(), VT_BSTR, Variant("")},
        {Variant(int16_t{-3}), VT_BSTR, Variant("-3")},
        {Variant(0.25), VT_BSTR, Variant("0.25")},
        {Variant(int32_t{255}), VT_UI1, Variant(uint8_t{255})},
        {Variant(uint8_t{9}), VT_I2, Variant(int16_t{9})},
    };
    for (const Case& c : cases) {
        // Several cases share a target type, so failures are tagged with the source type code.
        SCOPED_TRACE(c.from.vt());
        EXPECT_EQ(c.from.changeType(c.to), c.expected);
    }
    // Each case lies just outside the target's range: 32768 is one above the I2 maximum of 32767,
    // 256 is above the UI1 maximum of 255, -1 is below 0, 3e9 is above the I4 maximum, and 1e400
    // is beyond the double range.
    const std::pair<Variant, VARTYPE> overflows[] = {
        {Variant(int32_t{32768}), VT_I2}, {Variant(int32_t{256}), VT_UI1},
        {Variant(int32_t{-1}), VT_UI1},   {Variant(3e9), VT_I4},
        {Variant("1e400"), VT_R8},
    };
    for (const auto& [from, to] : overflows)
        EXPECT_EQ(errorOf([&v = from, t = to] { (void)v.changeType(t); }), DISP_E_OVERFLOW) << to;
    // Text that is not a number, empty text included, is a type mismatch rather than an overflow.
    // Null and arrays do not convert to scalars or text.
    const std::pair<Variant, VARTYPE> mismatches[] = {
        {Variant("abc"), VT_I4},
        {Variant(""), VT_I4},
        {Variant("1x"), VT_R8},
        {Variant::null(), VT_I4},
        {Variant(SafeArray(VT_I4)), VT_I4},
        {Variant(SafeArray(VT_I4)), VT_BSTR},
    };
    for (const auto& [from, to] : mismatches)
        EXPECT_EQ(errorOf([&v = from, t = to] { (void)v.changeType(t); }), DISP_E_TYPEMISMATCH) << to;
}

// A lower bound of 1 with two elements gives an upperBound of 2, so indexes 0 and 3 are outside.
// The element type is fixed, so appending an I4 to a UI1 array is refused rather than converted.
TEST(ComliteSafeArray, KeepsItsLowerBoundAndElementType) {
    SafeArray bytes(VT_UI1, {uint8_t{1}, uint8_t{2}}, 1);
    EXPECT_EQ(bytes.lowerBound(), 1);
    EXPECT_EQ(bytes.upperBound(), 2);
    EXPECT_EQ(bytes.at(1).asByte(), 1);
    EXPECT_EQ(bytes.at(2).asByte(), 2);
    EXPECT_EQ(errorOf([&] { (void)bytes.at(0); }), DISP_E_BADINDEX);
    EXPECT_EQ(errorOf([&] { (void)bytes.at(3); }), DISP_E_BADINDEX);
    EXPECT_EQ(errorOf([&] { bytes.append(int32_t{3}); }), DISP_E_TYPEMISMATCH);
    bytes.set(2, uint8_t{9});
    bytes.append(uint8_t{3});
    EXPECT_EQ(bytes.upperBound(), 3);

    // A variant array holds any value, arrays included; copies are deep.
    SafeArray mixed(VT_VARIANT);
    mixed.append("text");
    mixed.append(int32_t{1});
    mixed.append(bytes);
    Variant holder = mixed;
    Variant copy = holder;
    // Copying a Variant that holds an array copies the array, so changing element 0 of the copy
    // leaves holder's "text" unchanged.
    copy.asArray().set(0, "changed");
    EXPECT_EQ(holder.asArray().at(0).asString(), "text");
    EXPECT_EQ(holder.asArray().at(2).asArray(), bytes);

    // VT_BOOL is refused as an element type, and construction refuses an element that does not
    // match. A lower bound of the int32 maximum with two elements would need an upper bound one
    // past that maximum, so it overflows.
    EXPECT_EQ(errorOf([] { (void)SafeArray(VT_BOOL); }), E_INVALIDARG);
    EXPECT_EQ(errorOf([] { (void)SafeArray(VT_I4, {Variant("x")}); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(errorOf([] {
                  (void)SafeArray(VT_I4, {int32_t{1}, int32_t{2}}, std::numeric_limits<int32_t>::max());
              }),
              DISP_E_OVERFLOW);
}

TEST(ComliteErrorInfo, IsSetGotAndClearedPerThread) {
    EXPECT_FALSE(GetErrorInfo());
    const ErrorInfo info{IID_IUnknown, "Source", "Description", "help.chm", 7};
    SetErrorInfo(info);
    // Starts engaged, so EXPECT_FALSE passes only if the other thread really assigned an empty
    // result.
    std::optional<ErrorInfo> seenElsewhere = ErrorInfo{};
    std::thread([&] { seenElsewhere = GetErrorInfo(); }).join();
    EXPECT_FALSE(seenElsewhere);
    EXPECT_EQ(GetErrorInfo(), info);
    EXPECT_FALSE(GetErrorInfo()) << "getting it clears it";
}

TEST(ComliteErrorInfo, AutomationErrorCarriesEveryField) {
    // The exception keeps all five fields and what() gives the description. errorInfo pairs the
    // fields with the interface id it is given.
    const AutomationError e(static_cast<HRESULT>(0x8004000A), "DuplixCopyFile;", "Text", "file.hlp", 3);
    EXPECT_EQ(e.number(), static_cast<HRESULT>(0x8004000A));
    EXPECT_STREQ(e.what(), "Text");
    const Guid iid = Guid::literal("{222C6B57-E1D8-4773-969C-7F7EF4CCD0F9}");
    EXPECT_EQ(e.errorInfo(iid), (ErrorInfo{iid, "DuplixCopyFile;", "Text", "file.hlp", 3}));
}

} // namespace
