#include "servercopyprompt.h"

#include "localdatanotice.h"
#include "shopcopy.h"

#include "shared/data/aside/asidework.h"
#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/databasecopy.h"
#include "shared/data/sessions/dbtrouble.h"
#include "shared/data/schema/shopfile.h"
#include "shared/ui/messages.h"

namespace ServerCopyPrompt {

Result buildTables(QWidget *parent, Db::Connection server)
{
    if (!Messages::askYesNo(parent, ShopCopy::question())) {
        const Result built = Db::createTables(server);
        // An empty shop: its exit backup must not push out this machine's earlier dumps.
        if (built) {
            ShopFile::noteMade(appState().ConnectionString);
            // Left behind by choice: nothing to tell at the next logins.
            LocalDataNotice::given(server);
        }
        return built;
    }
    QString error;
    const Db::Connection local = Db::local(&error);
    if (!local.isValid())
        return Result::failed(Reason::noDatabase(), error);
    // Away from the window, on sessions of its own with both; asked to stop,
    // it keeps nothing of the copy.
    const Db::Opener source = local.opener();
    const std::optional<DatabaseCopy::Copied> copied = AsideWork::run<DatabaseCopy::Copied>(
        server,
        [source](AsideWork::Control &control) {
            DatabaseCopy::Copied out;
            QString why;
            QSqlError said;
            std::unique_ptr<Db::Session> read = source(Db::Access::ReadOnly, &said);
            if (!read) {
                out.result = Result::failed(Reason::noDatabase(), DbTrouble::said(said));
                return out;
            }
            const Db::Connection target = control.open(Db::Access::ReadWrite, &why);
            if (!target.isValid()) {
                out.result = Result::failed(why);
                return out;
            }
            return DatabaseCopy::copy(Db::Connection::aside(std::move(read)), target, Schema::mainTables(),
                                      [&control](qint64 rows) {
                                          control.progress(rows);
                                          return !control.stopped();
                                      });
        },
        ShopCopy::progressText(), AsideWork::Stopping::Asks);
    if (!copied->result)
        return copied->result;
    LocalDataNotice::given(server);
    Messages::information(parent, ShopCopy::report(*copied));
    return Result::done();
}

} // namespace ServerCopyPrompt
