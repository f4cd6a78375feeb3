// The four connections of the field-database table buffers, and which one serves a table at a level.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "datalayer/buffers/connection_variable.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_login.h"

namespace kv {

// Owned by the program that uses the buffers (the conversion opens and closes them around its
// steps). Buffers keep the address of one of the variables, never the connection: closing or
// replacing a connection is seen at their next access.
//
// A connect that fails raises EKvFatalErr (through KvSysError, translated) and frees the failed
// object, so the variable stays nil and the next open tries (and reports) again.
class TBufferConnections {
public:
    TBufferConnections(TODBCLayer& layer, TODBCLogin login);
    // Closes what is still open, without trace lines.
    ~TBufferConnections();
    TBufferConnections(const TBufferConnections&) = delete;
    TBufferConnections& operator=(const TBufferConnections&) = delete;

    std::unique_ptr<ODBCdbCl> MarkdbConn;     // "markdb": the current property's field database
    std::unique_ptr<ODBCdbCl> MNormConn;      // "m_norm": the norm database
    std::unique_ptr<ODBCdbCl> ConvSourceConn; // "wmt_fra": the conversion's source
    std::unique_ptr<ODBCdbCl> ConvTargetConn; // "wmt_til": the RAVN target

    // The variable for a table at a level letter, or nullptr for none: a property or
    // plant-protection table at level L or V, any table of the field rule at a letter other than
    // E, L and V, and a number outside the table list.
    TConnVar TableToODBCNiv(ODBCTableNo table, char level) const;

    // Each opens its variable only when it is nil.
    void OpenMarkdb();
    void OpenMNorm();
    // The source, then the target; a failing source raises before the target is tried.
    void OpenConvConnections();
    void CloseMarkdb();
    void CloseMNorm();
    void CloseConvConnections();

    // The conversion's trace line to its log server (name, text): each connection opened or
    // closed, named by the operation, with the data source as text. Nothing by default.
    std::function<void(const std::string& name, const std::string& text)> LogMsg;

private:
    void Open(std::unique_ptr<ODBCdbCl>& conn, const char* operation, const char* dataSource,
              const char* failure);
    void Close(std::unique_ptr<ODBCdbCl>& conn, const char* operation, const char* dataSource);
    void Log(const char* name, const char* text) const;

    TODBCLayer& layer_;
    TODBCLogin login_;
};

} // namespace kv
