#pragma once
// The main window hosts its list, classification and query windows as pages
// of one tab widget instead of separate windows. A hosting page (TMycxTabSheet)
// carries the hosted window and its key, the upper-cased class name of the
// window ("TFRMCLIENTLIST"). The first page (the workbench) hosts no window.

#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QTabWidget;

namespace zelkor::client {

// The page scrolls its window when the window needs more room than the main
// window has (a 1024×700 screen), so no hosted window widens or lengthens the
// main window past the screen.
class TMycxTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TMycxTabSheet(QWidget *parent = nullptr);

    QWidget *ControlForm() const { return m_form; }
    void SetControlForm(QWidget *form) { m_form = form; }
    // Shows the window filling the page (scrolling when it needs more room).
    void Host(QWidget *form);
    QString ControlFormName;
    int tag = 0;

private:
    QPointer<QWidget> m_form;
    QScrollArea *m_scroller = nullptr;
};

// Activates the first page whose key equals formName (exact); false when none.
bool ActivateFormTab(const QString &formName, QTabWidget *pageControl);
// Embeds the window in a new page captioned "  caption  " and activates it.
void ShowFormInTab(const QString &formName, QWidget *form, QTabWidget *pageControl, bool tabVisible = true,
                   int imageIndex = -1);
// Closes the hosted window of the page at index (its own close handler runs),
// frees it and removes the page. A window that refuses to close (unsaved
// changes the user keeps) stays in its page.
void CloseFormTab(QTabWidget *pageControl, int index);
void CloseActiveFormTab(QTabWidget *pageControl);

} // namespace zelkor::client
