/*
 * Parses a call such as NAME('text', 1.5) in one forward pass, looks the upper-cased name up in a
 * table and runs the function stored there with the parsed arguments. Parse errors and unknown
 * names come back as results with the error flag set, not as exceptions. The GROUPTRIGGER function
 * can be built in two ways: around a TQREvMyFunc that compares band names, held by reference, or
 * around a callable that the closure owns.
 */
#include "reports/framework/group_trigger.h"

#include "platform/code_page.h"
#include "platform/number_text.h"

#include <cctype>

namespace kv::reports {

// The size test comes first so that args[0] is not touched when the list is empty. An empty string
// matches only if an empty band name was given.
ExpressionResult TQREvMyFunc::Calculate(const std::vector<ExpressionValue>& args) const {
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0]))
        return {true, "For mange argumenter til TQREvMyFunc.Calculate"};
    const std::string& name = std::get<std::string>(args[0]);
    for (const std::string& band : names_)
        if (AnsiSameText(band, name))
            return {false, "Only_Triggered_Once"};
    return {false, ""};
}

void ExpressionFunctions::Register(const std::string& name, Entry entry) {
    // Registering a name again, in whatever case, replaces the earlier entry.
    functions_[AnsiUpperCase(name)] = std::move(entry);
}

ExpressionResult ExpressionFunctions::Evaluate(const std::string& expression) const {
    const ExpressionResult syntax{true, "Ugyldigt udtryk: " + expression};
    size_t pos = 0;
    auto skipBlanks = [&] {
        // The character functions need a value in the range of unsigned char; a UTF-8 byte above
        // 0x7F could otherwise be passed as a negative number.
        while (pos < expression.size() && std::isspace(static_cast<unsigned char>(expression[pos])))
            ++pos;
    };
    skipBlanks();
    const size_t nameStart = pos;
    while (pos < expression.size() &&
           (std::isalnum(static_cast<unsigned char>(expression[pos])) || expression[pos] == '_'))
        ++pos;
    const std::string name = AnsiUpperCase(expression.substr(nameStart, pos - nameStart));
    skipBlanks();
    if (name.empty() || pos >= expression.size() || expression[pos] != '(')
        return syntax;
    ++pos;
    std::vector<ExpressionValue> args;
    skipBlanks();
    // Empty parentheses are settled here, because the loop below expects an argument each time
    // round, also after a comma.
    if (pos < expression.size() && expression[pos] == ')') {
        ++pos;
    } else {
        for (;;) {
            skipBlanks();
            if (pos >= expression.size())
                return syntax;
            if (expression[pos] == '\'') {
                std::string text;
                ++pos;
                for (;;) {
                    if (pos >= expression.size())
                        return syntax;
                    if (expression[pos] == '\'') {
                        // Two quotes in a row stand for one and must be recognised before a single
                        // quote is taken as the end: 'it''s' gives it's.
                        if (pos + 1 < expression.size() && expression[pos + 1] == '\'') {
                            text += '\'';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    text += expression[pos++];
                }
                args.emplace_back(std::move(text));
            } else {
                const size_t start = pos;
                // A number runs to the next comma or closing parenthesis, so "1,5" is two
                // arguments, 1 and 5. Blanks before the delimiter are trimmed off below.
                while (pos < expression.size() && expression[pos] != ',' && expression[pos] != ')')
                    ++pos;
                std::string number = expression.substr(start, pos - start);
                while (!number.empty() && std::isspace(static_cast<unsigned char>(number.back())))
                    number.pop_back();
                double value = 0;
                FormatSettings dot;
                // The decimal point is fixed here, independent of the default settings, since a
                // comma already separates arguments.
                dot.decimalSeparator = '.';
                if (!TryStrToFloat(number, value, dot))
                    return syntax;
                args.emplace_back(value);
            }
            skipBlanks();
            if (pos < expression.size() && expression[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < expression.size() && expression[pos] == ')') {
                ++pos;
                break;
            }
            return syntax;
        }
    }
    skipBlanks();
    // Text after the closing parenthesis makes the whole expression invalid; a call cannot be part
    // of a larger expression.
    if (pos != expression.size())
        return syntax;
    // The lookup waits until parsing is done, so a malformed call to an unknown name gives the
    // syntax error.
    const auto found = functions_.find(name);
    if (found == functions_.end())
        return {true, "Ukendt funktion: " + name};
    return found->second.function(args);
}

ExpressionFunctions::Function GroupTriggerOn(std::function<std::string(const std::string&)> value) {
    // The callable is moved into the closure and lives as long as the returned function.
    return [value = std::move(value)](const std::vector<ExpressionValue>& args) {
        ExpressionResult result;
        if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) {
            result.error = true;
            result.text = "GROUPTRIGGER venter ét tekstargument";
            return result;
        }
        result.text = value(std::get<std::string>(args[0]));
        return result;
    };
}

void RegisterGroupTrigger(ExpressionFunctions& functions, const TQREvMyFunc& function) {
    functions.Register("GROUPTRIGGER", {"GROUPTRIGGER(<X>)|", "7S", "Korvane",
                                        [&function](const std::vector<ExpressionValue>& args) {
                                            return function.Calculate(args);
                                        }});
}

} // namespace kv::reports
