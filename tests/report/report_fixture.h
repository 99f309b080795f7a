#pragma once
// Reports over a fresh database with the shared connection "Data_Base", a scripted user, and a
// print spooler that keeps what was printed instead of sending it to a printer.
#include <QProcess>
#include <QTemporaryDir>

#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace reporttest {

struct PrintJob {
    rpt::TPrintTarget target;
    QString title;
    rpt::TPreparedReport pages;
};

class RecordingSpooler : public rpt::TPrintSpooler {
public:
    RecordingSpooler() : previous_(rpt::SetSpooler(this)) {}
    ~RecordingSpooler() override { rpt::SetSpooler(previous_); }
    void PrintPages(const rpt::TPreparedReport& pages, const rpt::TPrintTarget& target, const QString& title) override
    {
        jobs.push_back({target, title, pages});
    }
    std::vector<PrintJob> jobs;
private:
    rpt::TPrintSpooler* previous_;
};

// The text poppler reads from a PDF file, in physical layout.
inline QString pdfText(const QString& fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {fileName});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page of a PDF as a PNG beside the test program (for looking at it).
inline bool pdfPicture(const QString& fileName, const QString& pngBase)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), fileName, pngBase});
    p.waitForFinished(30000);
    return p.exitCode() == 0;
}

class ReportTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        session_ = support::freshDatabase();
        database = support::attachDataBase(*session_);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        database.reset();
        GuiTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session_, sql); }
    server::Session& session() { return *session_; }

    // A query on "Data_Base", owned by `owner`, opened.
    db::TQuery* query(core::TComponent* owner, const QString& sql)
    {
        auto* q = new db::TQuery(owner);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(sql);
        q->Open();
        return q;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    core::Owned<db::TDatabase> database;
    RecordingSpooler spooler;
    QTemporaryDir dir;

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace reporttest
