#!/usr/bin/perl
# Walks or searches an index file with XBase::Index; keys in hex.
use strict;
use warnings;
use XBase::Index;

my ($file, $mode, @args) = @ARGV;
my $ix = XBase::Index->new($file, 'type' => 'C') or die "open: " . XBase::Index->errstr . "\n";
if ($mode eq 'walk') {
    $ix->prepare_select;
    while (my ($k, $v) = $ix->fetch) { print unpack('H*', $k), " $v\n"; }
} elsif ($mode eq 'seek') {
    for my $hex (@args) {
        $ix->prepare_select_eq(pack('H*', $hex));
        my ($k, $v) = $ix->fetch;
        print defined $v ? unpack('H*', $k) . " $v\n" : "none\n";
    }
}
