// The console layer in the process: layout and labelled messages, parser.
#include <gtest/gtest.h>

#include <sstream>

#include "menudb/console/console_output.h"
#include "menudb/console/console_parameter.h"

namespace kv {
namespace {

// Sends the messages through the real hook into a string. Verbose is off, as in a run without the
// console option, so a test that wants more than errors turns it on itself.
class ConsoleMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConsoleState().ConsoleMode = true;
        ConsoleState().Output = &out_;
        ConsoleState().Verbose = false;
        SetConsoleOutputHook(ConsoleOutput);
    }
    // The state outlives the fixture, so the pointer to out_ and the error flag must go before the
    // next test.
    void TearDown() override { ResetConsoleState(); }
    std::ostringstream out_;
};

TEST_F(ConsoleMessagesTest, SeventyCharactersStayOnTheLabelLineSeventyOneGoBelow) {
    const std::string seventy(70, 'x');
    // The text is 73 characters long, but only blanks follow column 70, so it still counts as
    // fitting and loses them. The error shows although Verbose is off.
    FejlFmt("%s", {seventy + "   "}, false);
    EXPECT_EQ(out_.str(), "FEJL:     " + seventy + "\n");
    out_.str("");
    FejlFmt("%s", {seventy + "y"}, false);
    EXPECT_EQ(out_.str(), "FEJL:\n" + seventy + "y\n");
    EXPECT_EQ(ConsoleExitCode(), 1);
}

TEST_F(ConsoleMessagesTest, WarningsAndInformationReachTheConsoleOnlyWhenVerbose) {
    AdvarselFmt("a", {}, false);
    InfoFmt("b", {}, false);
    EXPECT_EQ(out_.str(), "");
    // A warning that was held back leaves the exit code at 0, and so does one that was shown.
    EXPECT_EQ(ConsoleExitCode(), 0);
    ConsoleState().Verbose = true;
    AdvarselFmt("a", {}, false);
    InfoFmt("b æ", {}, false);
    EXPECT_EQ(out_.str(), "ADVARSEL: a\nINFO:     b æ\n");
    EXPECT_EQ(ConsoleExitCode(), 0);
}

TEST(ConsoleLayout, WrapsAtWordsByCharactersAndBreaksEveryKindOfLineEnd) {
    const std::string word(20, 'w');
    const std::string line = word + " " + word + " " + word + " " + word; // 83 characters
    EXPECT_EQ(ConsoleLayout(line), word + " " + word + " " + word + "\n" + word + "\n");
    std::string wide;
    // 79 characters but 158 bytes: counting bytes would go wrong here.
    for (int i = 0; i < 79; ++i)
        wide += "æ";
    EXPECT_EQ(ConsoleLayout(wide), wide + "\n");
    EXPECT_EQ(ConsoleLayout("a  \r\nb\n\rc\nd\re"), "a\nb\nc\nd\ne\n");
}

// A long word is moved to a row of its own but not cut. 80 characters are the most that fit beside
// others; 81 alone give no empty row before them, because there is nothing on the line to write
// first.
TEST(ConsoleLayout, AWordLongerThanALineStaysWholeOnALineOfItsOwn) {
    const std::string path = "/home/raadgiver/" + std::string(100, 'p') + "/okon_nr.csv"; // 127 characters
    const std::string w80(80, 'w'), w81(81, 'w');
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"ADVARSEL: " + path, "ADVARSEL:\n" + path + "\n"},
        {path + " kunne ikke aabnes.", path + "\nkunne ikke aabnes.\n"},
        {"Logfilen " + path + " kunne ikke aabnes.", "Logfilen\n" + path + "\nkunne ikke aabnes.\n"},
        {w80, w80 + "\n"},
        {w81, w81 + "\n"},
        {"a " + w81 + " b", "a\n" + w81 + "\nb\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConsoleLayout(c.text), c.shown) << c.text;
}

// Two slots and the letters a (flag), l (value into slot 1).
class TestParameter : public TParameter {
public:
    TestParameter() : TParameter(2, "usage") {}
    std::vector<std::string> handled;

protected:
    // The letter is passed over before it is judged, so for "l" pos already stands at a joined
    // value. After the error the answer does not matter, as Parse looks at the stop first.
    int HandleOption(const std::string& arg, size_t& pos) override {
        char letter = arg[pos++];
        if (letter == 'a')
            return 0;
        if (letter == 'l')
            return 1;
        Error(mkParameterError, true, "Ulovlig parameter");
        return 0;
    }
    void HandleValue(int slot, const std::string& value) override {
        handled.push_back(std::to_string(slot) + "=" + value);
    }
};

// With three plain arguments for two slots nothing is handled, not even the first two, as values
// are handed over only once the list is accepted. No arguments at all give the bare usage, without
// the error prefix.
TEST(Parameter, ValuesReachTheirSlotsSeparateOrJoined) {
    struct Case {
        std::vector<std::string> arguments;
        bool goOn;
        std::string message;
        std::vector<std::string> handled;
    };
    const Case cases[] = {
        {{"-al", "x.log"}, true, "", {"1=x.log"}},
        {{"-lx.log"}, true, "", {"1=x.log"}},
        {{"one", "two"}, true, "", {"1=one", "2=two"}},
        {{"one", "two", "three"}, false, "Parameterfejl: For mange parametre\r\nusage", {}},
        {{"-a", "-"}, false, "Parameterfejl: Ulovlig parameter\r\nusage", {}},
        {{"-l"}, false, "Parameterfejl: Ulovlig parameter\r\nusage", {}},
        {{}, false, "usage", {}},
    };
    for (const Case& c : cases) {
        // Each case needs a new parser, because the slots and the stop stay set after Parse.
        TestParameter p;
        EXPECT_EQ(p.Parse(c.arguments), c.goOn) << c.message;
        EXPECT_EQ(p.Message(), c.message);
        EXPECT_EQ(p.handled, c.handled) << c.message;
    }
}

} // namespace
} // namespace kv
