#pragma once

#include "common/error.h"

namespace velto {

// A refusal of the dataset engine (bad value, wrong state, refused change); its Portuguese
// text is shown by the one error box like any other failure.
class DataError : public Error
{
public:
    using Error::Error;
};

} // namespace velto
