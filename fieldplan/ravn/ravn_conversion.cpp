// The conversion object's own state and helpers.
#include "fieldplan/ravn/ravn_conversion.h"

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/normbuffers/norm_env.h"
#include "fieldplan/ravn/ravn_values.h"
#include "platform/file_version.h"

namespace kv {

// Sets up and releases the conversion object's state and gives its other methods their
// connections, translation and yes/no questions. The object keeps only a reference to the
// connections, so they must outlive it. Target and Source ask for the conversion connections to be
// opened on each call, so neither needs an earlier step.
TRavnConversion::TRavnConversion(TBufferConnections& connections)
    : ProgramVersionText(kv::ProgramVersion()), connections_(connections) {
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_EFTERAFGROEDEAREAL, &CatchCropAreaRow);
    Log.Translate = [](const std::string& text) { return NormEnv().Tr(text); };
}

TRavnConversion::~TRavnConversion() {
    FreeConvBuffers();
}

void TRavnConversion::FreeConvBuffers() {
    // The buffer set does not hold the machine link buffer, so it is released separately here.
    machines_.reset();
    Buffers.FreeConvBuffers();
}

std::array<int32_t, 4> TRavnConversion::ProgramVersion() const {
    return SplitProgramVersion(ProgramVersionText);
}

std::string TRavnConversion::Tr(const std::string& text) const {
    return NormEnv().Tr(text);
}

// Only the answer 6 counts as yes; any other value is a no.
bool TRavnConversion::Ask(const std::string& text) {
    // No one to ask answers the question's default, which is no.
    return Question && Question(Tr(text)) == 6;
}

ODBCdbCl& TRavnConversion::Target() {
    connections_.OpenConvConnections();
    return *connections_.ConvTargetConn;
}

ODBCdbCl& TRavnConversion::Source() {
    connections_.OpenConvConnections();
    return *connections_.ConvSourceConn;
}

} // namespace kv
