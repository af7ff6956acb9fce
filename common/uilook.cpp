// Colours, fonts and the icon theme shared by the windows of both programs.
#include "common/uilook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace zelkor {

namespace {

QFont cjkFont(const QStringList &families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QColor ColorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QFont SongFont(int pixelSize, bool bold)
{
    // The Song face of Windows first, so a machine that has it looks the same;
    // Noto Sans CJK reads better than Noto Serif CJK at these small sizes.
    return cjkFont({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Noto Serif CJK SC")},
                   pixelSize, bold);
}

QFont HeiFont(int pixelSize, bool bold)
{
    return cjkFont({QStringLiteral("SimHei"), QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC")},
                   pixelSize, bold);
}

void UseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &dir : dataDirs) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}

namespace {

const QLocale &chineseLocale()
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese;
}

// The kind column of a file dialog: Qt's provider answers in English on this platform.
class ChineseFileKinds : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("快捷方式");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : QStringLiteral("%1 文件").arg(suffix);
    }
};

// The size and date columns of a file dialog's file model, written in Chinese
// (the model writes them through the system's locale, English here).
class ChineseFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid() || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QString()
                                        : chineseLocale().formattedDataSize(files->size(source), 1,
                                                                            QLocale::DataSizeTraditionalFormat);
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? modified.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")) : QString();
    }
};

// Gives every file dialog the Chinese kinds, sizes and dates when it is first shown.
class ChineseFileDialogs : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QFileDialog *>(watched);
            if (dialog && !dialog->property(kDone).toBool()) {
                dialog->setProperty(kDone, true);
                dialog->setIconProvider(&m_kinds);
                if (!dialog->proxyModel())
                    dialog->setProxyModel(new ChineseFileColumns(dialog));
            }
        }
        return false;
    }

private:
    static constexpr const char *kDone = "zelkorChineseColumns";
    ChineseFileKinds m_kinds;
};

} // namespace

void UseChineseFileDialogs()
{
    const QString name = QStringLiteral("zelkorChineseFileDialogs");
    auto *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ChineseFileDialogs(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

void UseChineseTranslations()
{
    UseChineseFileDialogs();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const char *catalogue : {"qtbase", "qtmultimedia"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) ||
            !QCoreApplication::installTranslator(translator))
            delete translator;
    }
}

} // namespace zelkor
