// The date, time and time-stamp edits: masked edits built from the user's formats that refuse
// to be left with a text that is no valid value, complete partly typed input, and exchange the
// data layer's date, time and time-stamp records (the empty field is the missing marker).
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "datalayer/general/date_records.h"
#include "framework/controls/kv_basis_mask_edit.h"
#include "platform/date_time.h"

namespace kv {

enum TKvDateProperty : int { dpDayMonthYear, dpDayMonth };

// The common part: the invalid-input report and the leave check.
class TKvDateTimeEdit : public TKvBasisMaskEdit {
    Q_OBJECT

public:
    explicit TKvDateTimeEdit(QWidget* parent = nullptr);

    // Without a handler a warning box.
    std::function<void(QObject* sender, const QString& input)> OnInvalidInput;
    std::function<void(QObject* sender)> OnExitWithNormalValue;

    // The check runs for every request, with or without a target; an invalid text refuses.
    bool KvIgnoreKillFocus(QWidget* target) override;
    // The check with reformatting; true for a valid or empty text.
    virtual bool Check(bool reformat) = 0;

protected:
    // The class name of the guard texts and the warning's text.
    virtual const char* ClassName() const = 0;
    virtual const char* InvalidText() const = 0;
    void DoInvalidInput();
    void DoExitWithNormalValue();
};

class TKvDate : public TKvDateTimeEdit {
    Q_OBJECT

public:
    explicit TKvDate(QWidget* parent = nullptr);

    TKvDateProperty KvDateFormat() const { return dateProperty_; }
    void SetKvDateFormat(TKvDateProperty value);
    // The parts of date that are not 0 become fixed literals of the mask.
    void SetFixedParts(const TDateRec& date);
    // The control's own short date format and the text of an empty field.
    QString DateFormat() const { return QString::fromStdString(dateFormat_); }
    QString EmptyText() const { return emptyText_; }
    int RememberedYear() const { return rememberedYear_; }

    bool CheckDate(bool reformat);
    bool Check(bool reformat) override { return CheckDate(reformat); }
    // MissingDate for the empty field; a text that did not pass CheckDate raises EConvertError.
    void GetODBCDate(TDateRec& date);
    void SetODBCDate(const TDateRec& date);

protected:
    const char* ClassName() const override { return "TKvDate"; }
    const char* InvalidText() const override { return "¤0 %0:s er ikke en gyldig dato"; }

private:
    void BuildMask();
    bool IsEmptyField() const;
    // The parsing settings: the user's, with the control's date format (never changed globally).
    TDateTime Parse(const std::string& text) const;

    TKvDateProperty dateProperty_ = dpDayMonthYear;
    int rememberedYear_ = 0;
    int fixedYear_ = 0;
    int fixedMonth_ = 0;
    int fixedDay_ = 0;
    std::string dateFormat_;
    QString emptyText_;
};

class TKvTime : public TKvDateTimeEdit {
    Q_OBJECT

public:
    explicit TKvTime(QWidget* parent = nullptr);

    static QString EmptyTimeText();
    // Empty runs of places get a "0" in their first place before the text is read.
    bool CheckTime(bool reformat);
    bool Check(bool reformat) override { return CheckTime(reformat); }
    void GetODBCTime(TTimeRec& time);
    void SetODBCTime(const TTimeRec& time);

protected:
    const char* ClassName() const override { return "TKvTime"; }
    const char* InvalidText() const override { return "¤0 %0:s er ikke et gyldigt tidspunkt"; }

private:
    QString FillEmptyFields(const QString& text) const;
};

// Empty runs of a mask's digit places ("9") get a "0" in their first place.
QString FillEmptyPlaces(const QString& mask, const QString& text);

class TKvTimeStamp : public TKvDateTimeEdit {
    Q_OBJECT

public:
    explicit TKvTimeStamp(QWidget* parent = nullptr);

    static QString EmptyTimeStampText();
    bool CheckTimeStamp();
    bool Check(bool) override { return CheckTimeStamp(); }
    void GetODBCDateTime(TTimeStampRec& stamp);
    void SetODBCDateTime(const TTimeStampRec& stamp);

protected:
    const char* ClassName() const override { return "TKvTimeStamp"; }
    const char* InvalidText() const override { return "¤0 %0:s er ikke et gyldigt tidsstempel (dato/tid)"; }

private:
    bool ReadStamp(TDateTime& value) const;
};

} // namespace kv
