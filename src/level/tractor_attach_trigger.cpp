/*
 * Describes four object references as optional scene fields, so each may stay empty, and registers
 * no operation that could be started by name.
 */
#include "level/tractor_attach_trigger.hpp"

void TractorAttachTrigger::describe(hb::Describe<TractorAttachTrigger>& d) {
    using hb::Need;
    d.field("TractorPLayer", &TractorAttachTrigger::TractorPLayer, Need::Optional);
    d.field("Trailer", &TractorAttachTrigger::Trailer, Need::Optional);
    d.field("TRactorBehind", &TractorAttachTrigger::TRactorBehind, Need::Optional);
    d.field("AttachButtonTractor", &TractorAttachTrigger::AttachButtonTractor, Need::Optional);
}
