// Hosting windows in the main window's tabs.
#include "client/framework/mainwindow/tabhost.h"

#include "client/framework/data/logagain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {
// Locks the tab widget's painting for a block, also when it throws.
class UpdatesOff
{
public:
    explicit UpdatesOff(QWidget *widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesOff() { m_widget->setUpdatesEnabled(true); }
    UpdatesOff(const UpdatesOff &) = delete;
    UpdatesOff &operator=(const UpdatesOff &) = delete;

private:
    QWidget *m_widget;
};
} // namespace

TMycxTabSheet::TMycxTabSheet(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("SheetScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setWidgetResizable(true);
    layout->addWidget(m_scroller);
}

void TMycxTabSheet::Host(QWidget *form)
{
    m_scroller->setWidget(form);
}

bool ActivateFormTab(const QString &formName, QTabWidget *pageControl)
{
    for (int i = 0; i < pageControl->count(); ++i) {
        auto *sheet = qobject_cast<TMycxTabSheet *>(pageControl->widget(i));
        if (sheet && sheet->ControlForm() && sheet->ControlFormName == formName) {
            pageControl->setCurrentIndex(i);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
    }
    return false;
}

void ShowFormInTab(const QString &formName, QWidget *form, QTabWidget *pageControl, bool tabVisible, int imageIndex)
{
    Q_UNUSED(imageIndex);
    auto *sheet = new TMycxTabSheet;
    sheet->tag = form->property("tag").toInt();
    sheet->SetControlForm(form);
    sheet->ControlFormName = formName;
    const QSignalBlocker blocker(pageControl);
    UpdatesOff off(pageControl);
    form->hide();
    form->setParent(sheet, Qt::Widget);
    sheet->Host(form);
    const int index = pageControl->addTab(sheet, QStringLiteral("  %1  ").arg(form->windowTitle()));
    pageControl->setTabVisible(index, tabVisible);
    pageControl->setCurrentIndex(index);
    form->show();
}

void CloseFormTab(QTabWidget *pageControl, int index)
{
    auto *sheet = qobject_cast<TMycxTabSheet *>(pageControl->widget(index));
    if (!sheet)
        return;
    UpdatesOff off(pageControl);
    // Closing needs no server: without it the window's exit row stays
    // unwritten and nothing asks to log in again.
    const QuietAboutLostConnection closing;
    if (QWidget *form = sheet->ControlForm()) {
        // Its own close handler runs (the exit log row); a window that
        // refuses (unsaved changes the user keeps) stays in its tab.
        if (!form->close())
            return;
        delete form;
    }
    sheet->ControlFormName.clear();
    sheet->SetControlForm(nullptr);
    pageControl->removeTab(index);
    delete sheet;
}

void CloseActiveFormTab(QTabWidget *pageControl)
{
    CloseFormTab(pageControl, pageControl->currentIndex());
}

} // namespace zelkor::client
