#!/usr/bin/env python3
# Writes a small Amiga OFS floppy image: folders s and c, a file with a comment, a name with a blank.
import struct, sys
B=512; N=1760
img=bytearray(B*N)
def put(blk, off, val): struct.pack_into('>I', img, blk*B+off, val & 0xffffffff)
def get(blk, off): return struct.unpack_from('>I', img, blk*B+off)[0]
def name(blk, off, s):
    img[blk*B+off]=len(s); img[blk*B+off+1:blk*B+off+1+len(s)]=s.encode()
def csum(blk, at=0x14):
    put(blk, at, 0); s=sum(get(blk,i*4) for i in range(128)); put(blk, at, -s)
def h(s):
    v=len(s)
    for c in s: v=(v*13+ord(c.upper()))&0x7ff
    return v%72
img[0:4]=b'DOS\0'; put(0,8,880)
# boot checksum
s=0
for i in range(256):
    if i==1: continue
    s+=struct.unpack_from('>I',img,i*4)[0]
    if s>0xffffffff: s=(s+1)&0xffffffff
put(0,4,~s)
R=880
put(R,0,2); put(R,0xC,72); put(R,0x138,-1); put(R,0x13C,881); put(R,0x1FC,1); name(R,0x1B0,'Work')
for o in (0x1A4,0x1D8,0x1E4): put(R,o,11800); put(R,o+4,600); put(R,o+8,0)
used={0,1,880,881}
nxt=[882]
def alloc():
    b=nxt[0]; nxt[0]+=1; used.add(b); return b
def link(parent, blk, nm):
    i=h(nm); old=get(parent,0x18+i*4); put(blk,0x1F0,old); put(parent,0x18+i*4,blk); put(blk,0x1F4,parent)
def mkfile(parent, nm, data, comment=''):
    fh=alloc(); put(fh,0,2); put(fh,4,fh); name(fh,0x1B0,nm); put(fh,0x1FC,-3); put(fh,0x144,len(data))
    put(fh,0x1A4,11800); put(fh,0x1A8,620)
    if comment: name(fh,0x148,comment)
    chunks=[data[i:i+488] for i in range(0,len(data),488)] or []
    blocks=[alloc() for _ in chunks]
    put(fh,8,len(blocks)); 
    if blocks: put(fh,0x10,blocks[0])
    for k,(b,c) in enumerate(zip(blocks,chunks)):
        put(fh,0x18+(71-k)*4,b)
        put(b,0,8); put(b,4,fh); put(b,8,k+1); put(b,0xC,len(c)); put(b,0x10,blocks[k+1] if k+1<len(blocks) else 0)
        img[b*B+24:b*B+24+len(c)]=c
    link(parent, fh, nm); return fh
def mkdir(parent, nm):
    d=alloc(); put(d,0,2); put(d,4,d); name(d,0x1B0,nm); put(d,0x1FC,2); put(d,0x1A4,11800); link(parent,d,nm); return d
s_=mkdir(R,'s'); mkfile(s_,'startup-sequence',b'echo hi\n'*100,'boots the disk')
c=mkdir(R,'c'); mkfile(c,'dir',b'x'*512)
mkfile(R,'read me.txt',b'hello')
# checksums of all header/data blocks
for b in sorted(used):
    if b in (0,1,881): continue
    csum(b)
# bitmap: bit=1 free, blocks 2..1759
bm=[0]*127
for b in range(2,N):
    if b not in used:
        i=(b-2)//32; bm[i]|=1<<((b-2)%32)
for i,v in enumerate(bm): put(881,4+i*4,v)
put(881,0,0); s=sum(get(881,i*4) for i in range(1,128)); put(881,0,-s)
open(sys.argv[1],'wb').write(img)
