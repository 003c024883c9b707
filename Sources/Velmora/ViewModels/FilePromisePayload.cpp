/*
 * Exposes the raw pointer of the payload's transfer view model.
 */
#include "ViewModels/FilePromisePayload.h"

#include "ViewModels/TransferViewModel.h"

TransferViewModel* FilePromisePayload::transferVM() const
{
    return m_transferVM.data();
}
