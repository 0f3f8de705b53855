#include "qtchinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtChinese {

namespace {

// Answers a text of a context that Qt 6 made from an older one with the
// older context's translation, which the catalog still holds.
class MovedTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        // The file type column: "Folder", "Drive", "File".
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            const QString older = QCoreApplication::translate("QFileDialog", sourceText, disambiguation, n);
            if (older != QLatin1String(sourceText))
                return older;
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void install(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const char *name : {"qtbase", "qtmultimedia", "qtserialport"}) {
        auto *catalog = new QTranslator(&app);
        if (catalog->load(chinese, QLatin1String(name), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(catalog);
        else
            delete catalog;
    }
    QCoreApplication::installTranslator(new MovedTexts(&app));
}

} // namespace QtChinese
