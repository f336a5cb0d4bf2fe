# Sourced by the scripts' tests: expect NAME FOUND WANTED says "ok: NAME",
# or "FAILED: NAME" with both texts and sets status to 1.
expect() {
    local name=$1 found=$2 wanted=$3
    if [ "$found" != "$wanted" ]; then
        echo "FAILED: $name"
        echo "  found:  $found"
        echo "  wanted: $wanted"
        status=1
    else
        echo "ok: $name"
    fi
}
