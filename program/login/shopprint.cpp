#include "shopprint.h"

#include "shared/data/drivesettings.h"

namespace ShopPrint {

Details load(Db::Connection db)
{
    const auto settings = DriveInfo::settings(db);
    if (!settings)
        return {};
    return {settings->shopName,     settings->shopAddress,  settings->shopPhone,
            settings->receiptLine1, settings->receiptLine2, settings->printFontSize};
}

Result save(Db::Connection db, const Details &typed)
{
    return DriveInfo::write(db, {
                                    {QStringLiteral("KH_name"), typed.name.trimmed()},
                                    {QStringLiteral("KH_add"), typed.address.trimmed()},
                                    {QStringLiteral("KH_tel"), typed.phone.trimmed()},
                                    {QStringLiteral("des1"), typed.line1},
                                    {QStringLiteral("des2"), typed.line2},
                                    {QStringLiteral("Prtfontsize"), typed.fontSize},
                                });
}

} // namespace ShopPrint
