// The sort dialog as the query panel frame runs it. Kept apart from the
// frame's other commands: the dialog's sort-order constants and the panel
// framework's sort marks share names, so no file includes both headers.
#pragma once

class _QNQuery;
class _QNRequest;

// Runs the sort dialog on the request, offering the objects of the query's
// universe that may be sorted; answers the dialog's answer (1 OK, 2 cancel,
// -1 not opened).
int QNRunFrameSortDialog(_QNRequest& request, const _QNQuery& query);
