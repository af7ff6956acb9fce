#pragma once
// The report designer: a modal window in which a person builds a template
// with the mouse and keyboard. The band list (add, remove, move up and
// down), the object palette, the page with its bands and objects, the
// property editor of the selected object or band, the field list of the
// bound data sets under their aliases (drag a field onto a band, or
// double-click it to place it on the current band), alignment, page setup,
// undo and a preview. Saving hands the template's stream to the save
// handler; the designer itself writes nothing.

#include "platform/report/reportdataset.h"
#include "platform/report/reportmodel.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>

#include <functional>

class QAction;
class QListWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;

namespace zelkor::report {

class DesignCanvas;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const Report &report, const ReportDataSets &sets, const QString &title, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // Receives the stream on 保存; true when it was stored (the template is
    // then unchanged again).
    using SaveHandler = std::function<bool(const QByteArray &stream)>;
    void setSaveHandler(SaveHandler handler) { m_save = std::move(handler); }

    const Report &report() const { return m_report; }
    bool isModified() const;
    DesignCanvas *canvas() const { return m_canvas; }
    QTreeWidget *fieldList() const { return m_fields; }
    QListWidget *bandList() const { return m_bands; }
    QTableWidget *propertyEditor() const { return m_properties; }
    // The palette's action of a kind, and the designer's own actions by name.
    QAction *paletteAction(ObjectKind kind) const;

    bool save();
    void addBand(BandKind kind);
    void removeCurrentBand();
    void moveCurrentBand(int step);
    void preview();
    void pageSetup();

    // One row of the property editor: a template setting of the selected
    // object (or band, or the position keys x, y, width, height).
    struct PropertyRow {
        QString key;
        QString caption;
        enum Type { Text, Number, Bool, Choice } type = Text;
        QList<QPair<QString, QVariant>> choices;
    };

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void buildUi();
    double nextFreeLeft(int band) const;
    void fillFields();
    void fillBands();
    void fillProperties();
    void propertyEdited(int row);
    bool confirmClose();

    Report m_report;
    ReportDataSets m_sets;
    QString m_title;
    SaveHandler m_save;
    DesignCanvas *m_canvas = nullptr;
    QListWidget *m_bands = nullptr;
    QTableWidget *m_properties = nullptr;
    QTreeWidget *m_fields = nullptr;
    QList<QAction *> m_palette;
    QToolBar *m_paletteBar = nullptr;
    QAction *m_cutLastPage = nullptr;
    QList<PropertyRow> m_rows;
    bool m_filling = false;
};

} // namespace zelkor::report
