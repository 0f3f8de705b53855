/*
 * Reads and writes the shop's receipt details in DriveInfo's settings row. load maps the settings
 * fields into Details, or returns all-empty Details when they cannot be read. refusal and save
 * judge the typed font size through the same NumberBox, so save refuses exactly when refusal is
 * non-empty.
 */
#include "shopprint.h"

#include "shared/data/values/conversions.h"
#include "shared/data/schema/drivesettings.h"
#include "shared/data/saves/numberrange.h"

namespace ShopPrint {

Details load(Db::Connection db)
{
    const auto settings = DriveInfo::settings(db);
    if (!settings)
        return {};
    return {settings->shopName,     settings->shopAddress,  settings->shopPhone,
            settings->receiptLine1, settings->receiptLine2, settings->printFontSize};
}

namespace {

// Built afresh on each call, so refusal and save always judge by the same caption and the same
// list of sizes.
NumberBox fontSizeBox()
{
    return {QStringLiteral("打印字号"), DriveInfo::printFontSizes(), true};
}

} // namespace

QString refusal(const Details &typed)
{
    return fontSizeBox().read(typed.fontSize).refusal;
}

Result save(Db::Connection db, const Details &typed)
{
    const NumberBox::Read size = fontSizeBox().read(typed.fontSize);
    if (!size.refusal.isEmpty())
        return Result::failed(size.refusal);
    return DriveInfo::write(db, {
                                    {QStringLiteral("KH_name"), typed.name.trimmed()},
                                    {QStringLiteral("KH_add"), typed.address.trimmed()},
                                    {QStringLiteral("KH_tel"), typed.phone.trimmed()},
                                    {QStringLiteral("des1"), typed.line1},
                                    {QStringLiteral("des2"), typed.line2},
                                    {QStringLiteral("Prtfontsize"), size.number ? Convert::plainNumber(*size.number) : QString()},
                                });
}

} // namespace ShopPrint
