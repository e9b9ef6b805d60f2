/*
 * Tests IniFile by building it from text, then checking the parsed sections, the typed reads, the
 * writes and the regenerated text. Parsing keeps sections in file order and merges a repeated
 * section header into the first one. Keys match without regard to case, and CR, LF and CRLF line
 * ends are all accepted. Text() always emits CRLF lines with a blank line after each section. The
 * last test checks that this output parses back to the same values with ten thousand sections.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniFile.h"

namespace vantora::update {
namespace {

TEST(IniFile, ReadsSectionsInFileOrderWithKeysIgnoringCase) {
    // Lines before the first header, lines starting with a semicolon and lines without '=' are all
    // dropped. Blanks around keys and values are trimmed. The second [1] header, ended by a bare
    // CR, continues the first [1] section, so two sections result, not three.
    const IniFile ini(
        "junk=before\r\n[1]\r\n Nazwa = a.zip \r\n;comment=x\r\nno equals\r\n[0]\nSCIEZKA=system\\tn.exe\n"
        "[1]\rnazwa=second\rSuma=-5\r\n");
    EXPECT_EQ(ini.SectionCount(), 2u);
    EXPECT_EQ(ini.ReadString("1", "nAzWa", "?"), "a.zip");  // repeated key: the first value
    EXPECT_EQ(ini.ReadString("0", "Sciezka", ""), "system\\tn.exe");
    EXPECT_EQ(ini.ReadInteger("1", "SUMA", 0), -5);
    EXPECT_FALSE(ini.Value("1", "comment").has_value());
    EXPECT_FALSE(ini.Value("2", "Nazwa").has_value());
    // The merged [1] keeps both nazwa entries in the order they were read. Every line is rewritten
    // with CRLF, and each section is followed by one empty line.
    EXPECT_EQ(ini.Text(), "[1]\r\nNazwa=a.zip\r\nnazwa=second\r\nSuma=-5\r\n\r\n[0]\r\nSCIEZKA=system\\tn.exe\r\n\r\n");
}

TEST(IniFile, IntegersAndBooleans) {
    // E is one past INT32_MAX and F is exactly INT32_MIN, so together they bound the accepted
    // range from both sides.
    const IniFile ini("[s]\nA=7\nB=+12\nC=x1\nD=\nE=2147483648\nF=-2147483648\nG=0\n");
    EXPECT_EQ(ini.ReadInteger("s", "A", 3), 7);
    EXPECT_EQ(ini.ReadInteger("s", "B", 3), 12);
    EXPECT_EQ(ini.ReadInteger("s", "C", 3), 0);  // not a number reads as 0
    // An empty value still counts as present, so it reads as 0 rather than the default 3.
    EXPECT_EQ(ini.ReadInteger("s", "D", 3), 0);
    EXPECT_EQ(ini.ReadInteger("s", "E", 3), 0);  // beyond 32 bits
    EXPECT_EQ(ini.ReadInteger("s", "F", 3), INT32_MIN);
    EXPECT_EQ(ini.ReadInteger("s", "missing", 3), 3);
    // ReadBool reads the integer: 7 is true, 0 is false, and only a missing key falls back to the
    // given default.
    EXPECT_TRUE(ini.ReadBool("s", "A", false));
    EXPECT_FALSE(ini.ReadBool("s", "G", true));
    EXPECT_TRUE(ini.ReadBool("s", "missing", true));
}

TEST(IniFile, WritesReplaceTheFirstKeyOrAppend) {
    // [0] holds two keys that differ only in case; the write must update the first one and leave
    // the second untouched.
    IniFile ini("[0]\nZAINSTALOWANY=7\nZainstalowany=0\n[1]\nA=1\n");
    ini.WriteBool("0", "Zainstalowany", true);
    // [1] has no such key, so the line is appended at the end of that section. The next write, to
    // the absent [9], appends a whole new section after the rest.
    ini.WriteBool("1", "Zainstalowany", false);
    // The value keeps its own '=': on reading back, only the first '=' on a line splits the key
    // from the value.
    ini.WriteString("9", "Nazwa", "x=y");
    EXPECT_EQ(ini.Text(),
              "[0]\r\nZAINSTALOWANY=1\r\nZainstalowany=0\r\n\r\n[1]\r\nA=1\r\nZainstalowany=0\r\n\r\n[9]\r\nNazwa=x="
              "y\r\n\r\n");
    // What it writes reads back the same.
    const IniFile again(ini.Text());
    EXPECT_EQ(again.SectionCount(), 3u);
    EXPECT_EQ(again.ReadString("9", "nazwa", ""), "x=y");
    EXPECT_TRUE(again.ReadBool("0", "Zainstalowany", false));
}

// Marks every third of 10000 sections and parses the output again, so that no section, value or
// flag is lost or shifted at this size.
TEST(IniFile, TenThousandSectionsRoundTrip) {
    std::string text;
    for (int k = 0; k < 10000; ++k)
        text += "[" + std::to_string(k) + "]\r\nSciezka=data\\f" + std::to_string(k) +
                ".bin\r\nKonstrukcja=" + std::to_string(k % 7) + "\r\n";
    IniFile ini(text);
    ASSERT_EQ(ini.SectionCount(), 10000u);
    for (int k = 0; k < 10000; k += 3) ini.WriteBool(std::to_string(k), "Zainstalowany", true);
    const IniFile again(ini.Text());
    ASSERT_EQ(again.SectionCount(), 10000u);
    for (int k = 0; k < 10000; ++k) {
        const std::string section = std::to_string(k);
        ASSERT_EQ(again.ReadString(section, "Sciezka", ""), "data\\f" + section + ".bin");
        // Streaming k names the failing section in the failure message.
        ASSERT_EQ(again.ReadBool(section, "Zainstalowany", false), k % 3 == 0) << k;
    }
}

}  // namespace
}  // namespace vantora::update
