// The carry-over of lines with two stocks.
#include "evledger/registration/two_stock_carry.h"

#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"

namespace kv {

// Copies closing stocks of one period into the opening stocks of another, and keeps a calculated
// field in step with its kg field. The old lines are first read into memory; each then updates the
// line of the new period whose link holds its id. Only when that update hits no line, and a stock
// is left, is a new line inserted. Table and column names become part of the SQL text, while
// values are bound as parameters.
void CarryTwoStocks(TDAODatabase& db, const TTwoStockCarry& c, int periodeId, int forrigePeriodeId) {
    std::string cols;
    for (const std::string& col : c.copied) {
        cols += ", " + col;
    }
    TDAOQuery previous;
    previous.SetDatabase(&db);
    previous.SetSQL("SELECT " + c.id + ", " + c.endStore + ", " + c.endSoil + cols + " FROM " + c.table + " WHERE " +
                    c.period + " = :par_per_id ORDER BY " + c.id);
    previous.ParamByName("par_per_id").SetAsInteger(forrigePeriodeId);
    previous.Open();
    struct TLine {
        int64_t id, store, soil;
        std::vector<Variant> copied;
    };
    // An empty end stock counts as 0, so a line with NULL in store and 12 in the soil is carried
    // with start stocks 0 and 12.
    auto whole = [](const TField& f) { return f.IsNull() ? int64_t(0) : f.AsInteger(); };
    std::vector<TLine> lines;
    for (previous.First(); !previous.Eof(); previous.Next()) {
        TLine l{previous.FieldByName(c.id).AsInteger(), whole(previous.FieldByName(c.endStore)),
                whole(previous.FieldByName(c.endSoil)), {}};
        for (const std::string& col : c.copied) {
            l.copied.push_back(previous.FieldByName(col).Value());
        }
        lines.push_back(std::move(l));
    }
    previous.Close();
    InTransaction(db, [&] {
        for (const TLine& p : lines) {
            // One positive stock is enough, and both are then written. With none, the link becomes
            // 0, so a later run no longer finds the line by this id.
            const bool held = p.store > 0 || p.soil > 0;
            std::string set;
            for (std::size_t i = 0; i < c.copied.size(); ++i) {
                set += (set.empty() ? "" : ", ") + c.copied[i] + " = :c" + std::to_string(i);
            }
            set += (set.empty() ? "" : ", ") +
                   (held ? c.startStore + " = :st, " + c.startSoil + " = :so"
                         : c.startStore + " = NULL, " + c.startSoil + " = NULL, " + c.link + " = 0");
            TDAOQuery update;
            update.SetDatabase(&db);
            update.SetSQL("UPDATE " + c.table + " SET " + set + " WHERE " + c.link + " = :opr AND " + c.period +
                          " = :per");
            for (std::size_t i = 0; i < c.copied.size(); ++i) {
                update.ParamByName("c" + std::to_string(i)).Value = p.copied[i];
            }
            if (held) {
                update.ParamByName("st").SetAsInteger(p.store);
                update.ParamByName("so").SetAsInteger(p.soil);
            }
            update.ParamByName("opr").SetAsInteger(p.id);
            update.ParamByName("per").SetAsInteger(periodeId);
            update.ExecSQL();
            // A line carried earlier is updated in place, so running the carry-over again adds no
            // second one. A line without stock never creates one.
            if (update.RowsAffected() > 0 || !held) {
                continue;
            }
            std::string names = c.period + ", " + c.startStore + ", " + c.startSoil + ", " + c.link;
            std::string marks = ":per, :st, :so, :opr";
            for (std::size_t i = 0; i < c.copied.size(); ++i) {
                names += ", " + c.copied[i];
                marks += ", :c" + std::to_string(i);
            }
            TDAOQuery insert;
            insert.SetDatabase(&db);
            insert.SetSQL("INSERT INTO " + c.table + " (" + names + ") VALUES (" + marks + ")");
            insert.ParamByName("per").SetAsInteger(periodeId);
            insert.ParamByName("st").SetAsInteger(p.store);
            insert.ParamByName("so").SetAsInteger(p.soil);
            insert.ParamByName("opr").SetAsInteger(p.id);
            for (std::size_t i = 0; i < c.copied.size(); ++i) {
                insert.ParamByName("c" + std::to_string(i)).Value = p.copied[i];
            }
            insert.ExecSQL();
        }
    });
}

// Call it once both fields exist. The calculation handler set earlier is kept and runs first, so
// it may compute the kg figure the twin then copies; a handler assigned to the dataset afterwards
// replaces both.
void WireKgTwin(TClientDataSet& cds, const std::string& kg, const std::string& twin) {
    auto calc = cds.OnCalcFields;
    cds.OnCalcFields = [calc, kg, twin](TDataSet& ds) {
        if (calc) {
            calc(ds);
        }
        ds.FieldByName(twin).SetValue(ds.FieldByName(kg).Value());
    };
    cds.FieldByName(twin).OnValidate = [&cds, kg](TField& f) {
        TField& k = cds.FieldByName(kg);
        // Equal values are left alone, so a twin that merely repeats the kg figure doesn't write
        // to the kg field again.
        if (!SameValue(f.Value(), k.Value())) {
            k.SetValue(f.Value());
        }
    };
}

} // namespace kv
