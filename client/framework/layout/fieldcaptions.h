#pragma once
// The words a window gives the fields it does not show in an editor bound to
// them, and the fields its saves write of their own. Boxes that name a field
// (the conflict dialog of a save another user got in the way of, a refusal)
// look here after the bound editors:
//   - an editor that shows fields it is not bound to (the name of the
//     employee whose id the card keeps, a time the card writes from a date
//     editor of its own) names them by its caption;
//   - a field a save stamps itself (the time of the change, who changed it)
//     is never asked about: the window's stamp is what the save stores.

#include <QString>
#include <QStringList>

class QWidget;

namespace zelkor::client {

// The editor shows fields (upper case) it is not bound to.
void ShowsFields(QWidget *editor, const QStringList &fields);
// The caption of the editor that shows field (as EditorCaption gives it);
// empty when the window declares none.
QString DeclaredFieldCaption(QWidget *window, const QString &field);

// The fields the window's saves stamp themselves.
void StampsFields(QWidget *window, const QStringList &fields);
bool StampedField(const QWidget *window, const QString &field);

} // namespace zelkor::client
