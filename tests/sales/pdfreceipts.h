#pragma once

#include "sales/receiptprinter.h"

#include <QPrinter>
#include <QProcess>
#include <QStringList>

// Stands in for the default printer while it lives: every receipt printed is
// kept as text and written as a PDF file into `folder` (receipt-1.pdf, ...).
class PdfReceipts
{
public:
    explicit PdfReceipts(const QString &folder)
        : m_folder(folder)
    {
        auto service = std::make_unique<Service>(folder, m_printed, m_sizes, m_offline);
        m_previous = ReceiptPrinter::install(std::move(service));
    }
    ~PdfReceipts() { ReceiptPrinter::install(std::move(m_previous)); }
    PdfReceipts(const PdfReceipts &) = delete;
    PdfReceipts &operator=(const PdfReceipts &) = delete;

    // Offline, nothing is printed and the printer says so, as when there is
    // no printer at all.
    void setOffline(bool offline) { m_offline = offline; }

    const QStringList &printed() const { return m_printed; }
    const QStringList &fontSizes() const { return m_sizes; }
    QString file(int number) const { return m_folder + QStringLiteral("/receipt-%1.pdf").arg(number); }

    // What a PDF tool (pdftotext, pdffonts) prints; empty when it cannot run.
    static QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    class Service : public ReceiptPrinter::Service
    {
    public:
        Service(const QString &folder, QStringList &printed, QStringList &sizes, const bool &offline)
            : m_folder(folder), m_printed(printed), m_sizes(sizes), m_offline(offline)
        {
        }
        bool print(const QString &receipt, const QString &fontSize) override
        {
            if (m_offline)
                return false;
            m_printed << receipt;
            m_sizes << fontSize;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_folder + QStringLiteral("/receipt-%1.pdf").arg(m_printed.size()));
            return ReceiptPrinter::printOn(printer, receipt, fontSize);
        }

    private:
        QString m_folder;
        QStringList &m_printed;
        QStringList &m_sizes;
        const bool &m_offline;
    };

    QString m_folder;
    QStringList m_printed;
    QStringList m_sizes;
    bool m_offline = false;
    std::unique_ptr<ReceiptPrinter::Service> m_previous;
};
