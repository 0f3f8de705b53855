#include "servercopyprompt.h"

#include "localdatanotice.h"
#include "shopcopy.h"

#include "shared/data/state/appstate.h"
#include "shared/data/sessions/database.h"
#include "shared/data/schema/databasecopy.h"
#include "shared/data/schema/shopfile.h"
#include "shared/ui/busyindicator.h"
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
    Db::Connection local = Db::local(&error);
    if (!local.isValid())
        return Result::failed(Reason::noDatabase(), error);
    DatabaseCopy::Copied copied;
    {
        BusyIndicator busy(parent, ShopCopy::progressText());
        const auto tick = busy.progress();
        copied = DatabaseCopy::copy(local, server, Schema::mainTables(), [&tick](qint64 rows) {
            tick(rows);
            return true;
        });
    }
    if (!copied.result)
        return copied.result;
    LocalDataNotice::given(server);
    Messages::information(parent, ShopCopy::report(copied));
    return Result::done();
}

} // namespace ServerCopyPrompt
