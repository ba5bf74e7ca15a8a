/*
 * Decides how each Access column is read and names its type for messages. planColumn sorts a
 * column into a ColumnRead way. A calculated column is sorted by its result type, any other by its
 * stored type. Binary-like types get no text, and unknown types are unreadable, carrying their
 * type name. The remaining functions build the Japanese messages an import shows for an unreadable
 * column, an unreadable value or a table that is cut short.
 */
#include "masters/tables/access/AccessColumns.h"

#include "masters/tables/access/AccessValues.h"

namespace masters::tables::access {

ColumnPlan planColumn(int type, bool calculated, std::optional<int> resultType)
{
    if (calculated) {
        // With no known result type the column cannot be read, and the plan keeps the stored type.
        if (!resultType)
            return {ColumnRead::Unreadable, type, false, QStringLiteral("集計型(結果の型が不明)")};
        const int result = *resultType;
        // Only results that are text, memo or accepted by isFixedValueType are computed. The plan
        // carries the result type, so whether the column is numeric follows that result.
        if (result == TextType || result == MemoType || isFixedValueType(result))
            return {ColumnRead::Calculated, result, isNumericType(result), QString()};
        // Any other result type is unreadable, and its name goes into the reason text.
        return {ColumnRead::Unreadable, result, false,
                QStringLiteral("集計型(結果の型: %1)").arg(columnTypeName(result))};
    }
    switch (type) {
    case BooleanType:
    case ByteType:
    case IntegerType:
    case LongType:
    case CurrencyType:
    case SingleType:
    case DoubleType:
    case DecimalType:
    case TextType:
    case MemoType:
        // These types take the Library way and the four below take the Stored way. In both cases
        // isNumericType on the type decides numericness.
        return {ColumnRead::Library, type, isNumericType(type), QString()};
    case DateTimeType:
    case GuidType:
    case LargeNumberType:
    case ExtendedDateTimeType:
        return {ColumnRead::Stored, type, isNumericType(type), QString()};
    // Pictures, documents and attachments have no text a master field could hold.
    case BinaryType:
    case ObjectType:
    case ComplexType:
        return {ColumnRead::NoText, type, false, QString()};
    // Any other code is unreadable, and its name, possibly the unknown form below, becomes the
    // reason.
    default:
        return {ColumnRead::Unreadable, type, false, columnTypeName(type)};
    }
}

QString columnTypeName(int type)
{
    switch (type) {
    case BooleanType:
        return QStringLiteral("Yes/No型");
    case ByteType:
        return QStringLiteral("数値型(バイト型)");
    case IntegerType:
        return QStringLiteral("数値型(整数型)");
    case LongType:
        return QStringLiteral("数値型(長整数型)");
    case CurrencyType:
        return QStringLiteral("通貨型");
    case SingleType:
        return QStringLiteral("数値型(単精度浮動小数点型)");
    case DoubleType:
        return QStringLiteral("数値型(倍精度浮動小数点型)");
    case DateTimeType:
        return QStringLiteral("日付/時刻型");
    case BinaryType:
        return QStringLiteral("バイナリ型");
    case TextType:
        return QStringLiteral("テキスト型");
    case ObjectType:
        return QStringLiteral("OLEオブジェクト型");
    case MemoType:
        return QStringLiteral("メモ型");
    case GuidType:
        return QStringLiteral("数値型(レプリケーションID型)");
    case DecimalType:
        return QStringLiteral("数値型(十進型)");
    case ComplexType:
        return QStringLiteral("添付ファイル型");
    case LargeNumberType:
        return QStringLiteral("大きい数値型");
    case ExtendedDateTimeType:
        return QStringLiteral("日付/時刻拡張型");
    default:
        // The code is shown in upper-case hex, at least two digits wide. A code of 200 reaching
        // here reads "0xC8", and a code below 16 gets a leading zero.
        return QStringLiteral("不明な型(0x%1)")
            .arg(QString::number(type, 16).toUpper().rightJustified(2, u'0'));
    }
}

QString unreadableColumnText(const QString &table, const QString &column, const QString &typeName)
{
    return QStringLiteral("テーブル「%1」の項目「%2」はデータ型「%3」を読めないため、インポートできません。")
        .arg(table, column, typeName);
}

QString unreadableValueText(const QString &table, const QString &column)
{
    return QStringLiteral("テーブル「%1」の項目「%2」の値を読めません。").arg(table, column);
}

QString cutTableText(const QString &table)
{
    return QStringLiteral("テーブル「%1」は途中で切れているため、インポートできません。").arg(table);
}

} // namespace masters::tables::access
