// The page setup dialog through QPrinter's page layout.
#include "platform/report/pagesetupedit.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace zelkor::report {

// Carries a page setup into a temporary printer's layout, lets the user edit it in Qt's dialog and
// reads the layout back. The caller's page is written only when the dialog was accepted and the
// result differs, so false means it is untouched.
bool editPageSetup(PageSetup &page, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PageSetup portrait = page;
    portrait.landscape = false;
    // QPageLayout turns the paper itself for landscape, so the size is taken with landscape off
    // and the orientation passed separately.
    printer.setPageLayout(QPageLayout(QPageSize(pageSizeMm(portrait), QPageSize::Millimeter),
                                      page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(page.left, page.top, page.right, page.bottom), QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    // The page size comes back unturned too; only the landscape flag records the orientation.
    const QSizeF chosen = layout.pageSize().size(QPageSize::Millimeter);
    PageSetup changed = page;
    changed.paperSize = -1;
    changed.width = chosen.width();
    changed.height = chosen.height();
    changed.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    changed.left = margins.left();
    changed.top = margins.top();
    changed.right = margins.right();
    changed.bottom = margins.bottom();
    if (changed == page)
        return false;
    page = changed;
    return true;
}

} // namespace zelkor::report
