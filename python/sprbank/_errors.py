"""The exceptions of the sprbank package."""


class BankError(ValueError):
    """A bank the library's validator refuses, with what it found.

    code: the SPR_CHECK_* number, code_name its name ("SPR_CHECK_ALPHA");
    offset: the byte of the bank at fault (or the first one past its end that
    a reader would need); slot, member, line: where, or None where they do not
    apply; message: the validator's sentence.
    """

    def __init__(self, code, code_name, offset, slot, member, line, message):
        where = "".join(f", {name} {value}" for name, value in (("slot", slot), ("member", member), ("line", line))
                        if value is not None)
        super().__init__(f"invalid bank at byte {offset}{where}: {message} ({code_name})")
        self.code, self.code_name, self.offset = code, code_name, offset
        self.slot, self.member, self.line, self.message = slot, member, line, message


class DrawError(RuntimeError):
    """A drawing, query or collision call that does not serve this bank: a
    family that draws no bank of its format in the current mode (the C call's
    result is in .result), or a call for one-level banks given an SPW bank
    and the other way round."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


class ModeError(RuntimeError):
    """A call that needs the display mode before sprbank.init(mode) chose one."""


class InputError(ValueError):
    """A file that cannot be read or used: a PNG, a manifest or a bank file."""
