/*
 * Exercises RegistrySettingsBackend against the live HKEY_CURRENT_USER hive. The fixture gives
 * each test its own subkey, deleted before and after. Its helpers raw and setRaw go through the
 * Win32 registry calls directly, so a test can check the stored type and text or plant values the
 * backend never wrote. Parameterized suites cover round trips of the clock's own values and values
 * whose type was changed by hand. Plain tests cover batch writes, absent values and outside edits.
 */
#include "platform/windows/registry_settings_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace vekta {
namespace {

// Each test works in a key of its own under HKCU\Software, removed after it.
class RegistrySettingsBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. Deleting first clears anything an
        // earlier run with the same id left behind.
        subkey_ = L"Software\\Vekta_Devur_Test_" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, subkey_.c_str()); }

    QString qtKey() const {
        // The backend is given its root as one text path that starts with the hive's name.
        return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromStdWString(subkey_);
    }

    // The value's type and text as the registry holds them.
    struct Raw {
        DWORD type = REG_NONE;
        std::wstring text;
    };
    Raw raw(const std::wstring& section, const std::wstring& name) const {
        const std::wstring key = subkey_ + L"\\" + section;
        DWORD type = 0;
        DWORD size = 0;
        // The first call only asks for the size in bytes. A missing key or value returns an empty
        // Raw with type REG_NONE.
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY, &type, nullptr,
                         &size) != ERROR_SUCCESS)
            return {};
        // The size is in bytes. One extra zero-initialised wchar_t keeps the buffer terminated
        // even when the stored string has no terminator of its own.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY, &type, buffer.data(),
                     &size);
        // Text is kept only for REG_SZ, so a value of any other type compares as empty text.
        return {type, type == REG_SZ ? std::wstring(buffer.data()) : std::wstring()};
    }

    void setRaw(const std::wstring& section, const std::wstring& name, DWORD type, const void* data,
                DWORD size) const {
        const std::wstring key = subkey_ + L"\\" + section;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), type, data, size),
                  ERROR_SUCCESS);
    }

    std::wstring subkey_;
};

TEST_F(RegistrySettingsBackendTest, TheClockKeepsItsSettingsUnderItsOwnNameInTheCurrentUsersKey) {
    EXPECT_EQ(RegistrySettingsBackend::defaultKey(),
              QStringLiteral("HKEY_CURRENT_USER\\Software\\Vekta_Devur"));
}

struct StoredValue {
    const char* section;
    const char* key;
    const char* value;
};

// The values of the clock's own table, each written as text into a subkey
// named after its section.
class StoredValueTest : public RegistrySettingsBackendTest,
                        public ::testing::WithParamInterface<StoredValue> {};

TEST_P(StoredValueTest, IsATextValueInTheSectionsSubkeyAndReadsBackTheSame) {
    const StoredValue v = GetParam();
    RegistrySettingsBackend store(qtKey());
    ASSERT_TRUE(store.write(v.section, v.key, v.value));
    const Raw stored =
        raw(QString::fromUtf8(v.section).toStdWString(), QString::fromUtf8(v.key).toStdWString());
    // The backend must store every value as REG_SZ, numbers such as the position included.
    EXPECT_EQ(stored.type, DWORD(REG_SZ));
    EXPECT_EQ(stored.text, QString::fromUtf8(v.value).toStdWString());
    EXPECT_EQ(store.read(v.section, v.key), std::optional<std::string>(v.value));
    // Another reader (a second start, regedit) sees it at once.
    RegistrySettingsBackend other(qtKey());
    // A second backend on the same key must find the value, so a write may not stay only in the
    // first object's memory.
    EXPECT_EQ(other.read(v.section, v.key), std::optional<std::string>(v.value));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest,
                         ::testing::Values(StoredValue{"Function", "Function", "2"},
                                           StoredValue{"Position", "X", "-1200"},
                                           StoredValue{"Optionen", "OnTop", "1"},
                                           StoredValue{"Optionen", "Alarmzeit", "07:30:00"},
                                           StoredValue{"Optionen", "SSaverTime", "10"},
                                           StoredValue{"Optionen", "Leer", ""},
                                           StoredValue{"Optionen", "Umlaut",
                                                       "\xc3\x9c"
                                                       "ber"}));

TEST_F(RegistrySettingsBackendTest, WritesSeveralValuesAtOnce) {
    RegistrySettingsBackend store(qtKey());
    const SettingsEntry entries[] = {{"Position", "X", "15"}, {"Position", "Y", "30"}};
    ASSERT_TRUE(store.writeAll(entries));
    EXPECT_EQ(raw(L"Position", L"X").text, L"15");
    EXPECT_EQ(raw(L"Position", L"Y").text, L"30");
}

TEST_F(RegistrySettingsBackendTest, AnAbsentValueReadsAsNothing) {
    RegistrySettingsBackend store(qtKey());
    EXPECT_EQ(store.read("Optionen", "Alarm"), std::nullopt);
    // Writing a sibling value in the same subkey must not make an unrelated name readable.
    store.write("Optionen", "Alarm", "1");
    EXPECT_EQ(store.read("Optionen", "Standby"), std::nullopt);
}

TEST_F(RegistrySettingsBackendTest, AValueChangedByHandIsSeenAtTheNextRead) {
    RegistrySettingsBackend store(qtKey());
    store.write("Function", "Function", "1");
    const wchar_t three[] = L"3";
    // sizeof three is 4 bytes, the digit and its terminator, as REG_SZ data expects.
    setRaw(L"Function", L"Function", REG_SZ, three, sizeof three);
    // The read has to reach the registry each time rather than return the value this object wrote
    // just before.
    EXPECT_EQ(store.read("Function", "Function"), std::optional<std::string>("3"));
}

struct HandTypedValue {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    const char* text;
};

// A value someone gave another type in regedit reads as its text.
class HandTypedValueTest : public RegistrySettingsBackendTest,
                           public ::testing::WithParamInterface<HandTypedValue> {};

TEST_P(HandTypedValueTest, ReadsAsItsText) {
    const HandTypedValue& v = GetParam();
    // Written straight through the Win32 API, bypassing the backend, as a hand edit would be.
    setRaw(L"Position", L"X", v.type, v.data.data(), DWORD(v.data.size()));
    RegistrySettingsBackend store(qtKey());
    EXPECT_EQ(store.read("Position", "X"), std::optional<std::string>(v.text));
}

// Lays the text out as little-endian UTF-16, low byte first. It then adds two zero bytes for one
// terminator, or four for the double terminator that ends a multi-string. For example, L"120"
// gives 6 + 2 = 8 bytes.
std::vector<BYTE> bytesOf(const std::wstring& text, bool doubleZero) {
    std::vector<BYTE> out;
    for (const wchar_t c : text) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    for (int i = 0; i < (doubleZero ? 4 : 2); ++i)
        out.push_back(0);
    return out;
}

// The DWORD bytes are 42 stored little-endian. The three-character multi-string holds two entries,
// "1" and "5", giving 6 + 4 = 10 bytes, and the backend must join them with a comma.
INSTANTIATE_TEST_SUITE_P(
    Types, HandTypedValueTest,
    ::testing::Values(HandTypedValue{"Dword", REG_DWORD, {0x2A, 0, 0, 0}, "42"},
                      HandTypedValue{"ExpandString", REG_EXPAND_SZ, bytesOf(L"120", false), "120"},
                      HandTypedValue{"MultiString", REG_MULTI_SZ,
                                     bytesOf(std::wstring(L"1\0"
                                                          L"5",
                                                          3),
                                             true),
                                     "1,5"}),
    [](const ::testing::TestParamInfo<HandTypedValue>& info) { return info.param.name; });

} // namespace
} // namespace vekta
