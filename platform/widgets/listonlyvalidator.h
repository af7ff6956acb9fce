#pragma once
// ListOnlyValidator: lets an editable combo box take only the texts of its
// list. While typing, a text that begins one of the items (ignoring case) is
// let through; a text that begins none is refused at once; only an item's
// own text is acceptable. An empty text is acceptable too (no choice).

#include <QValidator>

class QComboBox;

namespace zelkor::widgets {

class ListOnlyValidator : public QValidator
{
    Q_OBJECT
public:
    explicit ListOnlyValidator(QComboBox *combo);

    State validate(QString &input, int &pos) const override;
    // A text that begins exactly one item becomes that item.
    void fixup(QString &input) const override;

private:
    QComboBox *m_combo;
};

} // namespace zelkor::widgets
