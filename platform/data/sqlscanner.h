#pragma once
// A small scanner of Firebird SQL text: enough to find parameters (:NAME), the
// {Where} macro, the select list and the FROM clause without being fooled by
// string literals, quoted identifiers or comments.

#include <QList>
#include <QString>

namespace zelkor::data {

struct SqlToken {
    enum Kind { Word, QuotedName, String, Number, Parameter, Macro, Symbol };
    Kind kind;
    int start;   // offset in the text
    int length;
    QString text; // the word, the unquoted name, the parameter's name, the macro's inner text, or the symbol

    bool isWord(const char *word) const;
    bool isSymbol(QChar c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

class SqlScanner {
public:
    // Throws DataError naming the offset of an unclosed literal, comment or macro.
    static QList<SqlToken> scan(const QString &sql);

    // True for "{Where}", "{where}", "{where }" and other spellings of the macro.
    static bool isWhereMacro(const SqlToken &token);
};

} // namespace zelkor::data
