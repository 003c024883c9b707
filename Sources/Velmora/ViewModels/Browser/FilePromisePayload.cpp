/*
 * Reads the window's transfer queue through a QPointer, which is null once that queue is
 * destroyed.
 */
#include "ViewModels/Browser/FilePromisePayload.h"

#include "ViewModels/Transfers/TransferViewModel.h"

TransferViewModel* FilePromisePayload::transferVM() const
{
    return m_transferVM.data();
}
