#pragma once
// A template's dictionary form as last committed or restored. A form is never changed once taken,
// so the window's baseline and the undo steps on either side of it hold one shared form instead of
// a copy each: on a large template a copy is hundreds of kilobytes.
#include "core/model/model.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace orvanta {

using Snapshot = std::shared_ptr<const nlohmann::ordered_json>;

inline Snapshot snapshot_of(nlohmann::ordered_json form)
{
    return std::make_shared<const nlohmann::ordered_json>(std::move(form));
}

inline Snapshot snapshot_of(const Template& t)
{
    return snapshot_of(t.to_dict());
}

} // namespace orvanta
