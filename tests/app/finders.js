.pragma library

// Every item under `item` (itself included) whose objectName is `name`, in
// tree order. TestCase.findChild gives only the first; the tests that count
// cards or walk each of them need them all.
function findAll(item, name, out) {
    out = out || []
    if (!item)
        return out
    if (item.objectName === name)
        out.push(item)
    const kids = item.children || []
    for (let i = 0; i < kids.length; ++i)
        findAll(kids[i], name, out)
    return out
}
