// The declarations of every base-layer routine that the callback table holds,
// for the files built from the slot list.
#pragma once

#include <math.h>

#include "manager/app/DeviceManager.h"
#include "manager/app/WindowManager.h"
#include "manager/diag/EventTracing.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/TextNum.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/NetAddress.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ComplexRT.h"
#include "manager/numeric/MathSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/RealRT.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SupportRoutines.h"
#include "manager/text/ZbString.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"
